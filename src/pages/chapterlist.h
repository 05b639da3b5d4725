#pragma once

#include "pages/chaptertable.h"
#include "pages/textdecoder.h"

#include <QList>
#include <QString>

struct Chapter
{
    QString title; // the heading line without its blanks
    qint64 offset; // UTF-16 offset of its first character in the normalised text
    qint32 page;   // the page it starts on
};

// The headings of the file in text order, in one pass over it, in the code page given or the
// one the engine picks. Throws AppError when the file cannot be read.
ChapterTable listChapterTable(const QString &path,
                              TextEncoding encoding = TextEncoding::Undecided);
// The same, each chapter with its page.
QList<Chapter> listChapters(const QString &path, qint32 wordsPerPage,
                            TextEncoding encoding = TextEncoding::Undecided);

// The index of the chapter the text at offset belongs to (a page belongs to the chapter it
// begins in): the last one starting at or before it; 0 when it lies before the first.
qsizetype chapterAt(const QList<Chapter> &chapters, qint64 offset);

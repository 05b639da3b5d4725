#pragma once

#include "pages/chaptertable.h"

#include <QList>
#include <QString>

struct Chapter
{
    QString title; // the heading line without its blanks
    qint64 offset; // UTF-16 offset of its first character in the normalised text
    qint32 page;   // the page it starts on
};

// Longest heading line, blanks at either end left out.
constexpr qsizetype kMaxHeadingLength = 40;

// Whether a line (without its line end) is a chapter heading.
bool isHeading(QStringView line);

// The headings of the file in text order, in one pass over it. Throws AppError when the file
// cannot be read.
ChapterTable listChapterTable(const QString &path);
// The same, each chapter with its page.
QList<Chapter> listChapters(const QString &path, qint32 wordsPerPage);

// The index of the chapter the text at offset belongs to (a page belongs to the chapter it
// begins in): the last one starting at or before it; 0 when it lies before the first.
qsizetype chapterAt(const QList<Chapter> &chapters, qint64 offset);

#pragma once

#include "pages/chapterlist.h"

#include <QList>
#include <QString>
#include <QStringView>

class BookIndexCache;

// A book's chapters held close together, the titles in one string: a million headings take
// some tens of megabytes, and the list shown over them keeps no item of its own per row.
class ChapterTable final
{
public:
    ChapterTable() = default;
    explicit ChapterTable(const QList<Chapter> &chapters);

    qsizetype size() const { return m_offsets.size(); }
    bool isEmpty() const { return m_offsets.isEmpty(); }
    QStringView title(qsizetype index) const;
    // UTF-16 offset of the heading's first character in the normalised text.
    qint64 offset(qsizetype index) const { return m_offsets[index]; }

    // The index of the chapter the text at offset belongs to, as chapterAt gives it.
    qsizetype chapterAt(qint64 offset) const;

private:
    QString m_titles;
    QList<qsizetype> m_titleEnds;
    QList<qint64> m_offsets;
};

// The chapters of the book at path: those listed before while its file provably holds what was
// read then, else listed afresh and kept with its page index. Throws AppError as listChapters.
ChapterTable bookChapters(const QString &path, BookIndexCache &cache);
ChapterTable bookChapters(const QString &path);

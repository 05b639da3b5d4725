#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

class IndexReader;
class IndexWriter;

// A book's chapters held close together, the titles in one string: a million headings take
// some tens of megabytes, and a list shown over them keeps no item of its own per row.
class ChapterTable final
{
public:
    qsizetype size() const { return m_offsets.size(); }
    bool isEmpty() const { return m_offsets.isEmpty(); }
    QStringView title(qsizetype index) const;
    // UTF-16 offset of the heading's first character in the normalised text.
    qint64 offset(qsizetype index) const { return m_offsets[index]; }

    // The index of the chapter the text at offset belongs to (a page belongs to the chapter it
    // begins in): the last one starting at or before it; 0 when it lies before the first.
    qsizetype chapterAt(qint64 offset) const;
    // The chapter that holds the text at offset; none before the first heading.
    std::optional<qsizetype> chapterHolding(qint64 offset) const;

    void append(QStringView title, qint64 offset);
    // The chapters of other after these, their offsets moved by shift.
    void append(const ChapterTable &other, qint64 shift);

    // The table as a book's index file keeps it, and the table such bytes hold: none when they
    // make no table, whose titles and offsets run in order.
    void writeTo(IndexWriter &out) const;
    static std::optional<ChapterTable> readFrom(IndexReader &in);

private:
    QString m_titles;
    QList<qsizetype> m_titleEnds;
    QList<qint64> m_offsets;
};

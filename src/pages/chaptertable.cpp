/*
 * Keeps chapter titles joined in one string beside two parallel lists: where each title ends and
 * at which text offset its heading starts. Lookups by offset are binary searches, so chapters must
 * be appended in text order. A table read back is checked for that order before it is handed out.
 */
#include "pages/chaptertable.h"

#include "pages/indexbytes.h"

#include <algorithm>

QStringView ChapterTable::title(qsizetype index) const
{
    // A title starts where the one before it ends: with ends 2 and 5, title 1 is the three units
    // from 2.
    const qsizetype begin = index == 0 ? 0 : m_titleEnds[index - 1];
    return QStringView(m_titles).sliced(begin, m_titleEnds[index] - begin);
}

qsizetype ChapterTable::chapterAt(qint64 offset) const
{
    // Finds the first chapter starting after offset, then steps back one. With starts 10, 50 and
    // 90, offset 50 gives 1, while 5 gives -1, raised to 0; so does an empty table.
    const auto after = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), offset);
    return qMax<qsizetype>(0, after - m_offsets.cbegin() - 1);
}

std::optional<qsizetype> ChapterTable::chapterHolding(qint64 offset) const
{
    if (isEmpty() || m_offsets.front() > offset)
        return std::nullopt;
    return chapterAt(offset);
}

void ChapterTable::append(QStringView title, qint64 offset)
{
    m_titles += title;
    m_titleEnds.append(m_titles.size());
    m_offsets.append(offset);
}

void ChapterTable::append(const ChapterTable &other, qint64 shift)
{
    const qsizetype base = m_titles.size();
    m_titles += other.m_titles;
    // Grown by the lists' own steps: a book's pieces are appended one by one, and room made for
    // each alone would copy the whole table again at every piece.
    for (qsizetype index = 0; index < other.size(); ++index) {
        m_titleEnds.append(base + other.m_titleEnds[index]);
        m_offsets.append(shift + other.m_offsets[index]);
    }
}

void ChapterTable::writeTo(IndexWriter &out) const
{
    out.text(m_titles);
    out.numbers(m_titleEnds);
    out.numbers(m_offsets);
}

std::optional<ChapterTable> ChapterTable::readFrom(IndexReader &in)
{
    ChapterTable table;
    table.m_titles = in.text();
    table.m_titleEnds = in.numbers<qsizetype>();
    table.m_offsets = in.numbers<qint64>();
    const auto &ends = table.m_titleEnds;
    // Sorted ends, the first not negative and the last within the titles, keep every slice that
    // title() takes in range.
    const bool fits =
        ends.size() == table.m_offsets.size() && std::is_sorted(ends.cbegin(), ends.cend()) &&
        std::is_sorted(table.m_offsets.cbegin(), table.m_offsets.cend()) &&
        (ends.isEmpty() || (ends.front() >= 0 && ends.back() <= table.m_titles.size()));
    if (!in.ok() || !fits)
        return std::nullopt;
    return table;
}

#include "pages/chaptertable.h"

#include "base/nativepath.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"

#include <algorithm>

ChapterTable::ChapterTable(const QList<Chapter> &chapters)
{
    qsizetype units = 0;
    for (const Chapter &chapter : chapters)
        units += chapter.title.size();
    m_titles.reserve(units);
    m_titleEnds.reserve(chapters.size());
    m_offsets.reserve(chapters.size());
    for (const Chapter &chapter : chapters) {
        m_titles += chapter.title;
        m_titleEnds.append(m_titles.size());
        m_offsets.append(chapter.offset);
    }
}

QStringView ChapterTable::title(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : m_titleEnds[index - 1];
    return QStringView(m_titles).sliced(begin, m_titleEnds[index] - begin);
}

qsizetype ChapterTable::chapterAt(qint64 offset) const
{
    const auto after = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), offset);
    return qMax<qsizetype>(0, after - m_offsets.cbegin() - 1);
}

ChapterTable bookChapters(const QString &path, BookIndexCache &cache)
{
    // What is no regular file has no chapters and no index.
    if (!isRegularFile(path))
        return ChapterTable(listChapters(path, kFallbackWordsPerPage));
    const OpenFile file(path);
    std::optional<BookIndex> known = cache.find(path, file);
    if (known && known->chapters)
        return *known->chapters;
    // The pages that listChapters notes are left to whoever shows the table.
    ChapterTable chapters(listChapters(path, kFallbackWordsPerPage));
    BookIndex book = known.value_or(BookIndex{file.stamp(), {}, {}});
    book.chapters = chapters;
    cache.keep(path, std::move(book));
    return chapters;
}

ChapterTable bookChapters(const QString &path)
{
    return bookChapters(path, BookIndexCache::shared());
}

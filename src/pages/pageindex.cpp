/*
 * Remembers what was learnt of recently read books, so that chapters need not be listed again
 * while the file is unchanged. bookChapters opens the file and asks find for an entry whose stamp
 * still matches; failing that, it lists the chapters and stores them through keep. The mutex
 * guards the list only, and is not held by bookChapters while it lists.
 */
#include "pages/pageindex.h"

#include "base/nativepath.h"
#include "pages/chapterlist.h"

#include <QMutexLocker>

std::optional<BookIndex> BookIndexCache::find(const QString &path, TextEncoding chosen,
                                              const OpenFile &file)
{
    const QMutexLocker lock(&m_mutex);
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        const BookIndex &known = m_entries[at].index;
        if (m_entries[at].path != path || m_entries[at].chosen != chosen)
            continue;
        if (file.stream() || !known.stamp.settled() || !known.stamp.sameFileAs(file.stamp()))
            return std::nullopt;
        // The move makes keep's cut at the end drop the book unused for longest. It also shifts
        // what known refers to, so the entry is read through front().
        m_entries.move(at, 0);
        return m_entries.front().index;
    }
    return std::nullopt;
}

void BookIndexCache::keep(const QString &path, TextEncoding chosen, BookIndex index)
{
    const QMutexLocker lock(&m_mutex);
    // Leaves one entry for a path and choice at most, which lets find stop at its first match.
    m_entries.removeIf(
        [&](const Entry &entry) { return entry.path == path && entry.chosen == chosen; });
    m_entries.prepend({path, chosen, std::move(index)});
    if (m_entries.size() > m_books)
        m_entries.resize(m_books);
}

BookIndexCache &BookIndexCache::shared()
{
    static BookIndexCache cache;
    return cache;
}

ChapterTable bookChapters(const QString &path, TextEncoding chosen, BookIndexCache &cache)
{
    // What is no regular file has no chapters and no index.
    if (!isRegularFile(path))
        return listChapterTable(path, chosen);
    const OpenFile file(path);
    std::optional<BookIndex> known = cache.find(path, chosen, file);
    if (known && known->chapters)
        return *known->chapters;
    const ChapterTable chapters = listChapterTable(path, chosen);
    // An entry that has only its pages keeps them and its stamp, and just gains the chapters.
    BookIndex book = known.value_or(BookIndex{file.stamp(), {}, {}});
    book.chapters = chapters;
    cache.keep(path, chosen, std::move(book));
    return chapters;
}

#include "pages/pageindex.h"

#include <QMutexLocker>

std::optional<BookIndex> BookIndexCache::find(const QString &path, const OpenFile &file)
{
    const QMutexLocker lock(&m_mutex);
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        const BookIndex &known = m_entries[at].index;
        if (m_entries[at].path != path)
            continue;
        if (file.stream() || !known.stamp.settled() || !known.stamp.sameFileAs(file.stamp()))
            return std::nullopt;
        m_entries.move(at, 0);
        return m_entries.front().index;
    }
    return std::nullopt;
}

void BookIndexCache::keep(const QString &path, BookIndex index)
{
    const QMutexLocker lock(&m_mutex);
    m_entries.removeIf([&](const Entry &entry) { return entry.path == path; });
    m_entries.prepend({path, std::move(index)});
    if (m_entries.size() > m_books)
        m_entries.resize(m_books);
}

BookIndexCache &BookIndexCache::shared()
{
    static BookIndexCache cache;
    return cache;
}

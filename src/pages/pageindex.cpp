/*
 * Looks up and stores page indexes and chapter tables, first in a short list in memory, then in a
 * folder if one is set. A lookup that misses in memory reads the folder and puts what it finds in
 * the list, so the next one needs no disk. The list is kept in order of use, which decides what is
 * dropped. The public lookups and stores take the one mutex, and the private helpers rely on it
 * being held.
 */
#include "pages/pageindex.h"

#include "base/nativepath.h"
#include "pages/chapterlist.h"
#include "pages/indexfolder.h"

#include <QMutexLocker>
#include <algorithm>

namespace {

bool trusted(const FileStamp &known, const OpenFile &file)
{
    return !file.stream() && known.settled() && known.sameFileAs(file.stamp());
}

} // namespace

BookIndexCache::BookIndexCache(qsizetype books) : m_books(books) {}

// Defined here because destroying m_folder needs the full IndexFolder type, which the header only
// declares.
BookIndexCache::~BookIndexCache() = default;

// Only what is kept after this call is saved to the folder; entries already in memory are not
// written out by it.
void BookIndexCache::keepOnDisk(const QString &folder)
{
    const QMutexLocker lock(&m_mutex);
    m_folder = std::make_unique<IndexFolder>(folder);
}

std::optional<BookIndex> BookIndexCache::find(const QString &path, TextEncoding chosen,
                                              const OpenFile &file)
{
    const QMutexLocker lock(&m_mutex);
    const Entry *entry = entryOf(path, chosen, file);
    if (entry && entry->index.pages)
        return entry->index;
    // A book with only its chapters known still gives a result, with pages unset, so a caller must
    // test pages before using it.
    const std::optional<BookIndex> known =
        entry ? std::optional(entry->index) : std::optional<BookIndex>();
    const std::optional<BookIndex> disk = loaded(path, chosen, file, IndexPart::Pages);
    return disk ? disk : known;
}

std::optional<ChapterTable> BookIndexCache::findChapters(const QString &path, TextEncoding chosen,
                                                         const OpenFile &file)
{
    const QMutexLocker lock(&m_mutex);
    const Entry *entry = entryOf(path, chosen, file);
    if (entry && entry->index.chapters)
        return entry->index.chapters;
    const std::optional<BookIndex> disk = loaded(path, chosen, file, IndexPart::Chapters);
    return disk ? disk->chapters : std::nullopt;
}

void BookIndexCache::keep(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          PageIndex pages)
{
    const QMutexLocker lock(&m_mutex);
    entryFor(path, chosen, stamp).pages = pages;
    // What was read in the step of the last change is never trusted, in this run or another.
    if (m_folder && stamp.settled())
        m_folder->save(path, chosen, IndexPart::Pages, indexFileBytes(path, chosen, stamp, pages));
}

void BookIndexCache::keep(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          ChapterTable chapters)
{
    const QMutexLocker lock(&m_mutex);
    entryFor(path, chosen, stamp).chapters = chapters;
    if (m_folder && stamp.settled())
        m_folder->save(path, chosen, IndexPart::Chapters,
                       indexFileBytes(path, chosen, stamp, chapters));
}

BookIndexCache &BookIndexCache::shared()
{
    static BookIndexCache cache;
    return cache;
}

BookIndexCache::Entry *BookIndexCache::entryOf(const QString &path, TextEncoding chosen,
                                               const OpenFile &file)
{
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        if (m_entries[at].path != path || m_entries[at].chosen != chosen)
            continue;
        // A stale entry goes whole, pages and chapters together, since both were learnt under the
        // same stamp.
        if (!trusted(m_entries[at].index.stamp, file)) {
            m_entries.remove(at);
            return nullptr;
        }
        m_entries.move(at, 0);
        return &m_entries.front();
    }
    return nullptr;
}

BookIndex &BookIndexCache::entryFor(const QString &path, TextEncoding chosen,
                                    const FileStamp &stamp)
{
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.path == path && entry.chosen == chosen;
    });
    // What is known of the file as it was stamped then goes with what is learnt of it now.
    if (at != m_entries.end() && at->index.stamp.settled() && at->index.stamp.sameFileAs(stamp)) {
        m_entries.move(at - m_entries.begin(), 0);
        return m_entries.front().index;
    }
    // Reached with an entry whose stamp differs or is not settled. Pages kept under an unsettled
    // stamp are thus dropped when chapters follow, even if the two stamps are equal.
    if (at != m_entries.end())
        m_entries.erase(at);
    // The new entry goes in front, so the cut below takes the one used longest ago: with a bound
    // of 4, a fifth book pushes out the last.
    m_entries.prepend({path, chosen, BookIndex{stamp, {}, {}}});
    if (m_entries.size() > m_books)
        m_entries.resize(m_books);
    // The bound must be at least 1 for an entry to be left here. The reference holds only until
    // the list next changes, so callers use it at once.
    return m_entries.front().index;
}

std::optional<BookIndex> BookIndexCache::loaded(const QString &path, TextEncoding chosen,
                                                const OpenFile &file, IndexPart part)
{
    if (!m_folder || file.stream())
        return std::nullopt;
    const std::optional<BookIndex> disk = m_folder->load(path, chosen, part);
    if (!disk || !trusted(disk->stamp, file))
        return std::nullopt;
    // Going through entryFor keeps the other part if memory already has it for this file, so the
    // copy returned may hold both.
    BookIndex &entry = entryFor(path, chosen, disk->stamp);
    if (part == IndexPart::Pages)
        entry.pages = disk->pages;
    else
        entry.chapters = disk->chapters;
    return entry;
}

ChapterTable bookChapters(const QString &path, TextEncoding chosen, BookIndexCache &cache)
{
    // What is no regular file has no chapters and no index.
    if (!isRegularFile(path))
        return listChapterTable(path, chosen);
    const OpenFile file(path);
    if (std::optional<ChapterTable> known = cache.findChapters(path, chosen, file))
        return *std::move(known);
    // The cache is not locked while the chapters are listed. Two threads that miss together both
    // list them, and the later keep replaces the earlier; if listing throws, nothing is kept.
    const ChapterTable chapters = listChapterTable(path, chosen);
    cache.keep(path, chosen, file.stamp(), chapters);
    return chapters;
}

#pragma once

#include "pages/chaptertable.h"
#include "pages/filechunks.h"
#include "pages/textpass.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class IndexFolder;

// The points a book's index keeps are this far apart at least: six KiB of them a gigabyte, and a
// millisecond or so of counting from the point before a page to the page.
constexpr qint64 kIndexPointBytes = 4 * 1024 * 1024;

// What a full pass learns of a book: any page is read again from the point noted before it.
struct PageIndex
{
    TextEncoding encoding;
    qint64 length;                 // L, as the page count follows from it
    QList<Checkpoint> checkpoints; // in rising order, the first at the file's start
};

// What is known of one book, and the file it was learnt from.
struct BookIndex
{
    FileStamp stamp;
    std::optional<PageIndex> pages;
    std::optional<ChapterTable> chapters;
};

// The two parts of a book's index, each kept on disk in a file of its own: a page turn needs
// the small page index alone, and a chapter table may take tens of megabytes.
enum class IndexPart : quint8
{
    Pages,
    Chapters
};

// How many books the program's page turns keep an index of: the open one and a few before it.
constexpr qsizetype kIndexedBooks = 4;
// How many books' indexes are kept on disk, each part counted apart: those used last.
constexpr qsizetype kKeptIndexes = 100;

// The indexes of the last few books read, each trusted only while its file provably holds what
// was read: the same device, inode, size and times, the last change a whole step of the file
// system's clock before the index was made. Kept on disk as well, they are trusted by the same
// rule, across runs.
class BookIndexCache final
{
public:
    explicit BookIndexCache(qsizetype books = kIndexedBooks);
    // Writes what is still on its way to disk first.
    ~BookIndexCache();

    // Keeps what is learnt in folder too, where a later run finds it; the folder is made when
    // first written.
    void keepOnDisk(const QString &folder);

    // The index of the book at path read in the code page chosen (Undecided for the one the
    // file settles), now opened as file; none when the file may have changed. Without a page
    // index in memory, the one on disk.
    std::optional<BookIndex> find(const QString &path, TextEncoding chosen, const OpenFile &file);
    // The chapters of that book, as find finds them.
    std::optional<ChapterTable> findChapters(const QString &path, TextEncoding chosen,
                                             const OpenFile &file);

    // Keeps what was learnt of the book at path in that choice, from its file as stamped, with
    // what is known of that same file; the book read longest ago goes when there are more than
    // the bound.
    void keep(const QString &path, TextEncoding chosen, const FileStamp &stamp, PageIndex pages);
    void keep(const QString &path, TextEncoding chosen, const FileStamp &stamp,
              ChapterTable chapters);

    // The cache of the program's page turns and chapter lists.
    static BookIndexCache &shared();

private:
    struct Entry
    {
        QString path;
        TextEncoding chosen;
        BookIndex index;
    };

    // The entry of that book, first now, while its file is the one stamped; needs the lock.
    Entry *entryOf(const QString &path, TextEncoding chosen, const OpenFile &file);
    // The entry of the file as stamped, with nothing known of it but the stamp when it is new;
    // needs the lock.
    BookIndex &entryFor(const QString &path, TextEncoding chosen, const FileStamp &stamp);
    // The part from disk, put in the entry of the file; needs the lock.
    std::optional<BookIndex> loaded(const QString &path, TextEncoding chosen, const OpenFile &file,
                                    IndexPart part);

    const qsizetype m_books;
    QMutex m_mutex;
    QList<Entry> m_entries; // the book read last first
    std::unique_ptr<IndexFolder> m_folder;
};

// The chapters of the book at path in the code page chosen: those listed before while its file
// provably holds what was read then, else listed afresh and kept with its page index. Throws
// AppError as listChapterTable.
ChapterTable bookChapters(const QString &path, TextEncoding chosen = TextEncoding::Undecided,
                          BookIndexCache &cache = BookIndexCache::shared());

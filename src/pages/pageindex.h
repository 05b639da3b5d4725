#pragma once

#include "pages/chaptertable.h"
#include "pages/filechunks.h"
#include "pages/textpass.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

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

// How many books the program's page turns keep an index of: the open one and a few before it.
constexpr qsizetype kIndexedBooks = 4;

// The indexes of the last few books read, each trusted only while its file provably holds what
// was read: the same device, inode, size and times, the last change a whole step of the file
// system's clock before the index was made.
class BookIndexCache final
{
public:
    explicit BookIndexCache(qsizetype books = kIndexedBooks) : m_books(books) {}

    // The index of the book at path read in the code page chosen (Undecided for the one the
    // file settles), now opened as file; none when the file may have changed.
    std::optional<BookIndex> find(const QString &path, TextEncoding chosen, const OpenFile &file);

    // Keeps index for the book at path in that choice in place of what was known of it; the
    // book read longest ago goes when there are more than the bound.
    void keep(const QString &path, TextEncoding chosen, BookIndex index);

    // The cache of the program's page turns and chapter lists.
    static BookIndexCache &shared();

private:
    struct Entry
    {
        QString path;
        TextEncoding chosen;
        BookIndex index;
    };

    const qsizetype m_books;
    QMutex m_mutex;
    QList<Entry> m_entries; // the book read last first
};

// The chapters of the book at path in the code page chosen: those listed before while its file
// provably holds what was read then, else listed afresh and kept with its page index. Throws
// AppError as listChapterTable.
ChapterTable bookChapters(const QString &path, TextEncoding chosen = TextEncoding::Undecided,
                          BookIndexCache &cache = BookIndexCache::shared());

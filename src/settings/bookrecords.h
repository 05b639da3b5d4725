#pragma once

#include "settings/bookmarktext.h"
#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>

inline constexpr QLatin1StringView BooksSection{"Books"};
inline constexpr qsizetype MaxBookRecords = 100;
// The recent-books menu lists the first of them.
inline constexpr qsizetype MaxRecentBooks = 10;
inline constexpr qsizetype MaxBookmarks = 500;

// All that is kept of one book, in one record of section "Books": File1, Page1, Offset1,
// Encoding1, Conversion1, Read1, Length1, its bookmarks Bookmark1.1, Bookmark1.2..., then File2...
struct BookRecord
{
    QString file;
    // The page it was left on; a book shown but never listed (the program's own About text)
    // has none.
    std::optional<qint32> page;
    // The first character at the top of the view, as a UTF-16 offset in its text, so that it
    // holds whatever the window's size, the font or the page size.
    std::optional<qint64> offset;
    // The code page and script conversion chosen by hand, by their stored names; empty for the
    // defaults (the rule, no conversion).
    QString encoding;
    QString conversion;
    // When it was last shown, in ISO 8601 UTC.
    QString read;
    // The length of its text as last read, in UTF-16 units: how far the place is into it.
    std::optional<qint64> length;
    // In the order they stand in the book.
    QList<Bookmark> bookmarks;

    bool operator==(const BookRecord &) const = default;
    // Nothing beyond its file: such a record is not kept.
    bool holdsNothing() const;
};

// The most recent first, one record a book. A file whose "Books" section is empty still holds
// what an earlier version kept in "Recent", "Places" and "Encodings"; that is read instead.
QList<BookRecord> readBookRecords(const ConfigFile::Snapshot &snapshot);

// The book's record; the file alone when it has none.
BookRecord bookRecord(const ConfigFile::Snapshot &snapshot, const QString &file);

// The first records with a page, as the recent-books menu lists them.
QList<BookRecord> recentBooks(const ConfigFile::Snapshot &snapshot);

// Writes "File" and "Page" of section "Config" and, when the file is listed, puts its record at
// the head with that page, or with keptPage when given (the book is shown at its start while the
// place it was left at is still on offer), and the time, all in one replace. Throws AppError
// naming the file when its name cannot be stored, before anything is written.
// A length given is the text's as last read, kept with the record.
void recordPosition(ConfigFile &config, const QString &file, qint32 page, bool listed,
                    std::optional<qint32> keptPage = std::nullopt,
                    std::optional<qint64> length = std::nullopt);

// The book's place, its record put at the head; nothing is written when the head holds it.
void recordPlace(ConfigFile &config, const QString &file, qint64 offset);

// The book's code page and conversion, by their stored names, its record put at the head.
void recordReading(ConfigFile &config, const QString &file, const QString &encoding,
                   const QString &conversion);

// The book's bookmarks in place of those it had (kept in the order they stand in the book, one a
// line), its record put at the head.
void recordBookmarks(ConfigFile &config, const QString &file, QList<Bookmark> bookmarks);

// Takes the book's record out.
void forgetBook(ConfigFile &config, const QString &file);

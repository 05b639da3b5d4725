/*
 * Keeps one record a book as numbered rows of keys in the settings file, the most recently
 * recorded book in row 1. Readers build the whole list from a snapshot, falling back to the older
 * separate lists when it comes out empty. Writers do the same inside config.update, change one
 * book's record, move it to the head and let recordWrites work out the keys that differ from that
 * same snapshot. A record that holds nothing worth keeping is dropped both on reading and on
 * writing, so rows close up without gaps at the next write.
 */
#include "settings/bookrecords.h"

#include "base/apperror.h"
#include "settings/configkeys.h"
#include "settings/initext.h"
#include "settings/wholenumber.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>

namespace {

// The sections an earlier version kept its lists in, read while "Books" is empty and taken out
// at the first write of the records.
constexpr QLatin1StringView RecentSection{"Recent"};
constexpr QLatin1StringView PlacesSection{"Places"};
constexpr QLatin1StringView EncodingsSection{"Encodings"};
constexpr qsizetype OldRecentBooks = 10;

// The values index Stems, so both must stay in the same order; Columns is the count that ends the
// loop in recordWrites, not a column.
enum Column
{
    File,
    Page,
    Offset,
    Encoding,
    Conversion,
    Read,
    Length,
    Columns
};
const QStringList Stems = {QStringLiteral("File"),       QStringLiteral("Page"),
                           QStringLiteral("Offset"),     QStringLiteral("Encoding"),
                           QStringLiteral("Conversion"), QStringLiteral("Read"),
                           QStringLiteral("Length")};

// The key of a column in row index (from 0), lower-cased as a section's keys are read.
QString key(const QString &stem, qsizetype index)
{
    // Index 0 with stem File gives File1, capitals kept: that is the form written, while lookups
    // in a section lower-case the result themselves.
    return stem + QString::number(index + 1);
}

// A page as the settings' whole numbers read; nothing for a value that does not convert.
std::optional<qint32> pageValue(const QString &text)
{
    // A missing key arrives here as an empty string and means no page.
    if (text.isEmpty())
        return std::nullopt;
    try {
        return toWholeNumber(text);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// Serves both the Offset and the Length column; a negative or malformed number counts as absent.
std::optional<qint64> offsetValue(const QString &text)
{
    bool converted = false;
    const qint64 offset = text.toLongLong(&converted);
    return converted && offset >= 0 ? std::optional<qint64>(offset) : std::nullopt;
}

// How many rows the keys of a list reach: the highest row number any of them names (the digits
// after its stem), so that a short list is walked in few steps, not in a hundred.
qsizetype rowsIn(const QHash<QString, QString> &keys)
{
    qsizetype rows = 0;
    for (auto at = keys.keyBegin(); at != keys.keyEnd(); ++at) {
        const QString &name = *at;
        // Only the first run of digits counts: bookmark3.2 belongs to row 3, so the keys file1,
        // page12 and bookmark3.2 together give 12. A name without digits leaves an empty run,
        // which converts to 0 and raises nothing.
        const qsizetype first =
            std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); }) -
            name.cbegin();
        qsizetype last = first;
        while (last < name.size() && name[last].isDigit())
            ++last;
        rows = std::max(rows, qsizetype(QStringView(name).sliced(first, last - first).toInt()));
    }
    return rows;
}

// Rows up to capacity; a row without a file, or with one listed before, is passed over.
template <typename Take>
void readRows(const QHash<QString, QString> &keys, const QString &fileStem, qsizetype capacity,
              Take take)
{
    // A gap does not end the walk, and take gets the row's index because the other columns are
    // looked up by it. A file named in two rows reaches take twice, so each caller settles which
    // row counts.
    capacity = std::min(capacity, rowsIn(keys));
    for (qsizetype index = 0; index < capacity; ++index) {
        const QString file = keys.value(key(fileStem, index).toLower());
        if (!file.isEmpty())
            take(file, index);
    }
}

// Finds the file's record or appends an empty one. The reference points into the list and is good
// only until the list next changes; callers that go on to remove or prepend take a copy. added is
// only ever set to true, so the caller must start it at false.
BookRecord &recordFor(QList<BookRecord> &records, const QString &file, bool *added = nullptr)
{
    for (BookRecord &record : records) {
        if (record.file == file)
            return record;
    }
    if (added)
        *added = true;
    records.append({file, {}, {}, {}, {}, {}, {}, {}});
    return records.back();
}

QString bookmarkKey(qsizetype index, qsizetype mark)
{
    return QStringLiteral("Bookmark%1.%2").arg(index + 1).arg(mark + 1);
}

QList<Bookmark> readBookmarks(const QHash<QString, QString> &keys, qsizetype index)
{
    QList<Bookmark> bookmarks;
    // The first missing key ends the list, which fits the unbroken numbering recordWrites gives. A
    // line that is there but does not parse is skipped, and the ones after it are still read.
    for (qsizetype mark = 0; mark < MaxBookmarks; ++mark) {
        const auto found = keys.constFind(bookmarkKey(index, mark).toLower());
        if (found == keys.cend())
            break;
        if (const std::optional<Bookmark> bookmark = bookmarkFromLine(*found))
            bookmarks.append(*bookmark);
    }
    return bookmarks;
}

QList<BookRecord> readRecords(const ConfigFile::Snapshot &snapshot)
{
    QList<BookRecord> records;
    const QHash<QString, QString> keys = snapshot.section(BooksSection);
    const auto value = [&keys](Column column, qsizetype index) {
        return keys.value(key(Stems[column], index).toLower());
    };
    readRows(keys, Stems[File], MaxBookRecords, [&](const QString &file, qsizetype index) {
        bool added = false;
        BookRecord &record = recordFor(records, file, &added);
        // The first row naming a file wins; later rows for it change nothing.
        if (added) {
            record = {file,
                      pageValue(value(Page, index)),
                      offsetValue(value(Offset, index)),
                      value(Encoding, index),
                      value(Conversion, index),
                      value(Read, index),
                      offsetValue(value(Length, index)),
                      readBookmarks(keys, index)};
        }
    });
    // Done after the walk, as a row may name a file and hold nothing else of use. If this empties
    // the list, readBookRecords turns to the old lists.
    records.removeIf([](const BookRecord &record) { return record.holdsNothing(); });
    return records;
}

// The lists of an earlier version, one record a book: the recent books first, then the places
// and readings of books no longer listed.
QList<BookRecord> readOldLists(const ConfigFile::Snapshot &snapshot)
{
    QList<BookRecord> records;
    const QHash<QString, QString> recent = snapshot.section(RecentSection);
    readRows(recent, Stems[File], OldRecentBooks, [&](const QString &file, qsizetype index) {
        const std::optional<qint32> page =
            pageValue(recent.value(key(Stems[Page], index).toLower()));
        bool added = false;
        BookRecord &record = recordFor(records, file, &added);
        // The first row with a readable page sets both the page and the book's rank. A row without
        // one must not leave a record behind, so one just appended is taken off the end again; a
        // record from an earlier row stays.
        if (page && !record.page)
            record.page = page;
        else if (added)
            records.removeLast();
    });
    const QHash<QString, QString> places = snapshot.section(PlacesSection);
    readRows(places, Stems[File], MaxBookRecords, [&](const QString &file, qsizetype index) {
        const std::optional<qint64> offset =
            offsetValue(places.value(key(Stems[Offset], index).toLower()));
        // Left before recordFor is called, so that a row without a usable offset creates no
        // record.
        if (!offset)
            return;
        BookRecord &record = recordFor(records, file);
        if (!record.offset)
            record.offset = offset;
    });
    const QHash<QString, QString> readings = snapshot.section(EncodingsSection);
    // Files whose first row has been taken. The record alone could not tell this, since a row with
    // both names empty looks the same as no row, and a later row would then override it.
    QStringList chosen;
    readRows(readings, Stems[File], MaxBookRecords, [&](const QString &file, qsizetype index) {
        if (chosen.contains(file))
            return;
        chosen.append(file);
        BookRecord &record = recordFor(records, file);
        record.encoding = readings.value(key(Stems[Encoding], index).toLower());
        record.conversion = readings.value(key(Stems[Conversion], index).toLower());
    });
    records.removeIf([](const BookRecord &record) { return record.holdsNothing(); });
    return records;
}

// An empty result means the column has no value, and recordWrites then keeps no key for it.
QString storedValue(const BookRecord &record, Column column)
{
    switch (column) {
    case File:
        return record.file;
    case Page:
        return record.page ? QString::number(*record.page) : QString();
    case Offset:
        return record.offset ? QString::number(*record.offset) : QString();
    case Encoding:
        return record.encoding;
    case Conversion:
        return record.conversion;
    case Read:
        return record.read;
    case Length:
        return record.length ? QString::number(*record.length) : QString();
    case Columns:
        break;
    }
    return {};
}

// Only the keys that differ from what the file holds are written, an empty value's key taken
// out, so that a change rewrites few lines; the old lists go with the first write.
QList<ConfigWrite> recordWrites(QList<BookRecord> records, const ConfigFile::Snapshot &before)
{
    records.removeIf([](const BookRecord &record) { return record.holdsNothing(); });
    // Records past the limit fall off the tail, where the books longest without a change stand.
    records = records.mid(0, MaxBookRecords);
    const QHash<QString, QString> stored = before.section(BooksSection);
    QList<ConfigWrite> writes;
    // Stored rows beyond the new list are walked too, so that their keys are taken out: with 3
    // records left and 5 rows stored, rows 4 and 5 are cleared.
    const qsizetype rows = std::max(records.size(), std::min(MaxBookRecords, rowsIn(stored)));
    for (qsizetype index = 0; index < rows; ++index) {
        for (int column = File; column < Columns; ++column) {
            const QString name = key(Stems[column], index);
            const QString value =
                index < records.size() ? storedValue(records[index], Column(column)) : QString();
            // Comparing by row keeps a move to the head cheap: when A, B, C, D becomes C, A, B, D,
            // rows 1 to 3 are rewritten where they differ and row 4 gives no write.
            const auto found = stored.constFind(name.toLower());
            if (value.isEmpty() && found != stored.cend())
                writes.append({BooksSection, name, {}, true});
            else if (!value.isEmpty() && (found == stored.cend() || *found != value))
                writes.append({BooksSection, name, value});
        }
        const QList<Bookmark> bookmarks =
            index < records.size() ? records[index].bookmarks : QList<Bookmark>();
        for (qsizetype mark = 0; mark < MaxBookmarks; ++mark) {
            const QString name = bookmarkKey(index, mark);
            const auto found = stored.constFind(name.toLower());
            // Goes on past the new bookmarks while stored ones remain, so that a shortened list,
            // or a book with fewer bookmarks moving into this row, leaves no leftovers of the
            // row's former book.
            if (mark >= bookmarks.size() && found == stored.cend())
                break;
            if (mark >= bookmarks.size())
                writes.append({BooksSection, name, {}, true});
            else if (const QString line = bookmarkLine(bookmarks[mark]);
                     found == stored.cend() || *found != line)
                writes.append({BooksSection, name, line});
        }
    }
    // An empty key with the removal flag takes out the whole section. By now the records passed in
    // carry what was read from it, if it was read at all.
    for (const QLatin1StringView old : {RecentSection, PlacesSection, EncodingsSection}) {
        if (before.holdsSection(old))
            writes.append({old, {}, {}, true});
    }
    return writes;
}

// Puts the book's record, changed as change says, at the head of the records in one replace.
template <typename Change> void updateHead(ConfigFile &config, const QString &file, Change change)
{
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<BookRecord> records = readBookRecords(snapshot);
        // A copy, kept unchanged for the comparison below; recordFor has also made sure that the
        // list is not empty, which front() needs.
        const BookRecord record = recordFor(records, file);
        BookRecord changed = record;
        change(changed);
        const bool atHead = records.front().file == file;
        // Nothing is written when the book is already first and unchanged, unless an old section
        // is still there: then the write goes ahead to move its contents over and remove it.
        if (atHead && changed == record && !snapshot.holdsSection(RecentSection) &&
            !snapshot.holdsSection(PlacesSection) && !snapshot.holdsSection(EncodingsSection))
            return QList<ConfigWrite>();
        records.removeIf([&file](const BookRecord &other) { return other.file == file; });
        records.prepend(changed);
        return recordWrites(records, snapshot);
    });
}

} // namespace

// The time read and the length do not count: a record with only those is dropped, since they say
// nothing about where or how to open the book.
bool BookRecord::holdsNothing() const
{
    return !page && !offset && encoding.isEmpty() && conversion.isEmpty() && bookmarks.isEmpty();
}

QList<BookRecord> readBookRecords(const ConfigFile::Snapshot &snapshot)
{
    QList<BookRecord> records = readRecords(snapshot);
    // The test is for no usable record, not for a missing section. The old lists cannot come back
    // later, because the first recordWrites removes them.
    return records.isEmpty() ? readOldLists(snapshot) : records;
}

// Returns a copy; a book not listed gets a record with only its file set, and nothing is stored
// for it.
BookRecord bookRecord(const ConfigFile::Snapshot &snapshot, const QString &file)
{
    QList<BookRecord> records = readBookRecords(snapshot);
    return recordFor(records, file);
}

QList<BookRecord> recentBooks(const ConfigFile::Snapshot &snapshot)
{
    QList<BookRecord> books = readBookRecords(snapshot);
    // Books known only by a place, a reading or bookmarks have no page. They are removed before
    // the cut, so they take up none of the recent places.
    books.removeIf([](const BookRecord &record) { return !record.page; });
    return books.mid(0, MaxRecentBooks);
}

void recordPosition(ConfigFile &config, const QString &file, qint32 page, bool listed,
                    std::optional<qint32> keptPage, std::optional<qint64> length)
{
    // Checked before the update, so a name the file cannot hold leaves the settings as they were.
    if (!iniStorable(ConfigSection, ConfigKeys::File.name, file))
        throw AppError(QStringLiteral("无法记录文件名：") + file);
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        // These two keys always take the page shown, while the record may keep another: a book
        // shown at page 1 with keptPage 12 gets 1 here and 12 in its record.
        QList<ConfigWrite> writes{{ConfigSection, ConfigKeys::File.name, file},
                                  {ConfigSection, ConfigKeys::Page.name, QString::number(page)}};
        if (listed) {
            QList<BookRecord> records = readBookRecords(snapshot);
            BookRecord record = recordFor(records, file);
            records.removeIf([&file](const BookRecord &other) { return other.file == file; });
            record.page = keptPage.value_or(page);
            // Without a new length, the one recorded before stays.
            if (length)
                record.length = length;
            record.read = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
            records.prepend(record);
            writes += recordWrites(records, snapshot);
        }
        return writes;
    });
}

void recordPlace(ConfigFile &config, const QString &file, qint64 offset)
{
    // Leaves the record's page alone, so the two may disagree; a reader has to check that the
    // offset lies on that page.
    updateHead(config, file, [offset](BookRecord &record) { record.offset = offset; });
}

void recordReading(ConfigFile &config, const QString &file, const QString &encoding,
                   const QString &conversion)
{
    // An empty name takes its key out; if both are empty and the book has no page, place or
    // bookmarks, its record goes as well.
    updateHead(config, file, [&](BookRecord &record) {
        record.encoding = encoding;
        record.conversion = conversion;
    });
}

void recordBookmarks(ConfigFile &config, const QString &file, QList<Bookmark> bookmarks)
{
    // Sorting comes before the cut, so over the limit the bookmarks furthest into the book are
    // dropped. The fixed order also lets updateHead see an unchanged set as equal.
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](const Bookmark &a, const Bookmark &b) { return a.offset < b.offset; });
    bookmarks = bookmarks.mid(0, MaxBookmarks);
    updateHead(config, file, [&bookmarks](BookRecord &record) { record.bookmarks = bookmarks; });
}

void forgetBook(ConfigFile &config, const QString &file)
{
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<BookRecord> records = readBookRecords(snapshot);
        // A book without a record causes no write. When the last record goes, recordWrites still
        // clears its row and the old sections, so the book does not return from them.
        if (records.removeIf([&file](const BookRecord &other) { return other.file == file; }) == 0)
            return QList<ConfigWrite>();
        return recordWrites(records, snapshot);
    });
}

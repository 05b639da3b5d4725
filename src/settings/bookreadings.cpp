/*
 * Keeps a most-recent-first list of books in numbered rows of the settings file. Lookups and
 * changes both go through readBookReadings, which turns a snapshot into a list without duplicates.
 * A change rebuilds that list in memory and hands all its rows to one update of the file.
 */
#include "settings/bookreadings.h"

#include "settings/numberedlist.h"

namespace {

// The order is the column order: value(0) to value(2) and the rows built in recordBookReading
// depend on it.
const QStringList Stems = {QStringLiteral("File"), QStringLiteral("Encoding"),
                           QStringLiteral("Conversion")};

} // namespace

QList<BookReading> readBookReadings(const ConfigFile::Snapshot &snapshot)
{
    QList<BookReading> readings;
    for (qsizetype index = 0; index < MaxBookReadings; ++index) {
        const auto value = [&](qsizetype stem) {
            return snapshot.value(EncodingsSection, numberedKey(Stems[stem], index), {});
        };
        // Every page shown reads the list: it ends at its first empty row, so that a file
        // without one is read once, not once a key.
        const QString file = value(0);
        if (file.isEmpty())
            break;
        // When a book stands in two rows, the first wins, as the more recent choice.
        const bool known =
            std::any_of(readings.cbegin(), readings.cend(),
                        [&](const BookReading &other) { return other.file == file; });
        if (!known)
            readings.append({file, value(1), value(2)});
    }
    return readings;
}

BookReading bookReading(const ConfigFile::Snapshot &snapshot, const QString &file)
{
    for (const BookReading &reading : readBookReadings(snapshot)) {
        if (reading.file == file)
            return reading;
    }
    return {file, {}, {}};
}

void recordBookReading(ConfigFile &config, const BookReading &reading)
{
    // The list comes from the snapshot that update passes in, so the edit builds on the content
    // being replaced and not on an earlier read.
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<BookReading> readings = readBookReadings(snapshot);
        // An empty list of writes makes update return without replacing the file.
        if (!readings.isEmpty() && readings.front() == reading)
            return QList<ConfigWrite>();
        // Removing the old entry first moves the book to the head instead of listing it twice.
        readings.removeIf([&](const BookReading &other) { return other.file == reading.file; });
        if (!reading.encoding.isEmpty() || !reading.conversion.isEmpty())
            readings.prepend(reading);
        QList<QStringList> rows;
        // With 100 books kept, a new one makes 101 and the last, least recently chosen, is
        // dropped.
        for (const BookReading &kept : readings.mid(0, MaxBookReadings))
            rows.append({kept.file, kept.encoding, kept.conversion});
        return numberedListWrites(EncodingsSection, Stems, rows, MaxBookReadings, snapshot);
    });
}

/*
 * Keeps the offset each file was left at in a numbered list, most recent first. Lookup and
 * recording both go through readReadingPlaces, so they see the same filtered list. Recording reads
 * and compares inside the update callback, on the snapshot handed to it, and returns the writes.
 */
#include "settings/readingplaces.h"

#include "settings/numberedlist.h"

namespace {

// Index 0 is the file and 1 the offset; the rows built in recordPlace must keep this order.
const QStringList Stems = {QStringLiteral("File"), QStringLiteral("Offset")};

} // namespace

QList<ReadingPlace> readReadingPlaces(const ConfigFile::Snapshot &snapshot)
{
    QList<ReadingPlace> places;
    for (qsizetype index = 0; index < MaxPlaces; ++index) {
        const QString file = snapshot.value(PlacesSection, numberedKey(Stems[0], index), {});
        bool converted = false;
        const qint64 offset =
            snapshot.value(PlacesSection, numberedKey(Stems[1], index), {}).toLongLong(&converted);
        // The first usable entry of a file wins, as the more recent; a repeat further down is
        // dropped.
        const bool known =
            std::any_of(places.cbegin(), places.cend(),
                        [&file](const ReadingPlace &place) { return place.file == file; });
        if (!file.isEmpty() && converted && offset >= 0 && !known)
            places.append({file, offset});
    }
    return places;
}

std::optional<qint64> placeOf(const ConfigFile::Snapshot &snapshot, const QString &file)
{
    for (const ReadingPlace &place : readReadingPlaces(snapshot)) {
        if (place.file == file)
            return place.offset;
    }
    return std::nullopt;
}

void recordPlace(ConfigFile &config, const QString &file, qint64 offset)
{
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<ReadingPlace> places = readReadingPlaces(snapshot);
        if (!places.isEmpty() && places.front() == ReadingPlace{file, offset})
            return QList<ConfigWrite>();
        // The old entry goes before the new one is put in front, so a file moves up instead of
        // appearing twice.
        places.removeIf([&file](const ReadingPlace &place) { return place.file == file; });
        places.prepend({file, offset});
        QList<QStringList> rows;
        // A new file on a full list makes 101 places; the cut drops the oldest.
        for (const ReadingPlace &place : places.mid(0, MaxPlaces))
            rows.append({place.file, QString::number(place.offset)});
        return numberedListWrites(PlacesSection, Stems, rows, MaxPlaces, snapshot);
    });
}

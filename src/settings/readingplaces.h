#pragma once

#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>

inline constexpr QLatin1StringView PlacesSection{"Places"};
inline constexpr qsizetype MaxPlaces = 100;

// Where a book was left: the first character at the top of the view, as a UTF-16 offset in
// its text, so that it holds whatever the window's size, the font or the page size.
struct ReadingPlace
{
    QString file;
    qint64 offset = 0;

    bool operator==(const ReadingPlace &) const = default;
};

// The most recent first; entries whose offset does not convert are passed over.
QList<ReadingPlace> readReadingPlaces(const ConfigFile::Snapshot &snapshot);

std::optional<qint64> placeOf(const ConfigFile::Snapshot &snapshot, const QString &file);

// Puts the book at the head of the places with that offset, in one replace; nothing is
// written when the head already holds it.
void recordPlace(ConfigFile &config, const QString &file, qint64 offset);

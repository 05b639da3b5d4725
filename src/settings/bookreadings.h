#pragma once

#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

inline constexpr QLatin1StringView EncodingsSection{"Encodings"};
inline constexpr qsizetype MaxBookReadings = 100;

// How a book is read when the reader chose by hand: its code page and its script conversion,
// each by its stored name; an empty name is the default (the rule, no conversion).
struct BookReading
{
    QString file;
    QString encoding;
    QString conversion;

    bool operator==(const BookReading &) const = default;
};

// The most recently chosen first, one entry a book, up to the first row without a file.
QList<BookReading> readBookReadings(const ConfigFile::Snapshot &snapshot);

// The book's reading; the defaults when it has none.
BookReading bookReading(const ConfigFile::Snapshot &snapshot, const QString &file);

// Puts the book's reading at the head of the list in one replace; a reading that keeps both
// defaults leaves the list.
void recordBookReading(ConfigFile &config, const BookReading &reading);

#pragma once

#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

// The reading comforts kept beside the settings dialog's keys: the night colours and whether
// they are in use, the page's font family, the pace of reading aloud. Without the section the
// reader shows the colours of [Config].

inline constexpr QLatin1StringView ComfortSection{"Comfort"};

namespace ComfortKeys {
inline constexpr QLatin1StringView Night{"Night"};
inline constexpr QLatin1StringView NightColor{"NightColor"};
inline constexpr QLatin1StringView NightBackground{"NightBackground"};
inline constexpr QLatin1StringView Font{"Font"};
inline constexpr QLatin1StringView Rate{"Rate"};
} // namespace ComfortKeys

inline constexpr int SmallestFontPx = 8;
inline constexpr int LargestFontPx = 72;

// The Font-Size steps pixels away, within SmallestFontPx ... LargestFontPx, as "<n>px". A size
// that is not "<n>px" (typed by hand, in another unit) steps from the new file's 14px.
QString steppedFontSize(const QString &size, int steps);

struct PageColors
{
    QString text;
    QString background;
};

bool readsAtNight(const ConfigFile::Snapshot &config);
// The pair the page shows: the night pair while reading at night, else the one of [Config].
PageColors pageColors(const ConfigFile::Snapshot &config);
// Stores a pair chosen in the settings dialog as the pair in use.
QList<ConfigWrite> pageColorWrites(const ConfigFile::Snapshot &config, const PageColors &colors);
// Turns night reading on or off; the night pair is written out on its first use, so that it
// stands in the file to be edited.
QList<ConfigWrite> nightWrites(const ConfigFile::Snapshot &config, bool night);

// The font family the page is shown in; the empty text for the view's own CJK faces.
QString pageFontFamily(const ConfigFile::Snapshot &config);
// Stores a family chosen in the settings dialog; the empty text, the view's own faces, writes
// nothing where no family is kept.
QList<ConfigWrite> pageFontWrites(const ConfigFile::Snapshot &config, const QString &family);

inline constexpr int SlowestSpeechRate = -10;
inline constexpr int FastestSpeechRate = 10;

// The pace of reading aloud in steps of SlowestSpeechRate ... FastestSpeechRate, 0 the voice's
// own; a value that is not a whole number reads as 0.
int speechRate(const ConfigFile::Snapshot &config);
// Stores a pace chosen in the settings dialog; the voice's own writes nothing where none is kept.
QList<ConfigWrite> speechRateWrites(const ConfigFile::Snapshot &config, int rate);

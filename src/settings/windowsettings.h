#pragma once

#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QRect>
#include <optional>

inline constexpr QLatin1StringView WindowSection{"Window"};

// The reader window as it was left: its client area in the normal state, so that a maximised
// window still has a size to return to, and whether it was maximised.
struct SavedWindow
{
    QRect normalGeometry;
    bool maximized = false;

    bool operator==(const SavedWindow &) const = default;
};

// Nothing when an entry is missing or malformed or the area is empty, as in a hand-edited file.
std::optional<SavedWindow> readSavedWindow(const ConfigFile::Snapshot &snapshot);

// Writes the entries that differ from those stored, all in one replace; throws AppError.
void storeWindow(ConfigFile &config, const SavedWindow &window);

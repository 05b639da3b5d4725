/*
 * Saves a window's normal geometry and maximised flag as five text entries, and reads them back as
 * a whole or not at all. Both directions share the key names below, and the numbers written by
 * QString::number are in the form toWholeNumber accepts. Storing compares with the snapshot inside
 * the update callback, so an unchanged window yields no writes.
 */
#include "settings/windowsettings.h"

#include "base/apperror.h"
#include "settings/wholenumber.h"

#include <array>
#include <utility>

namespace {

// These texts are the keys and values in the file; changing one makes windows saved earlier
// unreadable.
const QString Left = QStringLiteral("Left");
const QString Top = QStringLiteral("Top");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString Maximized = QStringLiteral("Maximized");
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

std::array<std::pair<QString, QString>, 5> entries(const SavedWindow &window)
{
    const QRect &area = window.normalGeometry;
    // The outer braces are for std::array and the array inside it, the inner ones for each pair.
    return {{{Left, QString::number(area.x())},
             {Top, QString::number(area.y())},
             {Width, QString::number(area.width())},
             {Height, QString::number(area.height())},
             {Maximized, window.maximized ? True : False}}};
}

} // namespace

std::optional<SavedWindow> readSavedWindow(const ConfigFile::Snapshot &snapshot)
{
    const auto value = [&](const QString &key) { return snapshot.value(WindowSection, key, {}); };
    const QString maximized = value(Maximized);
    // The comparison is exact, so "true" or "1" counts as malformed, as does a missing entry.
    if (maximized != True && maximized != False)
        return std::nullopt;
    try {
        const QRect area(toWholeNumber(value(Left)), toWholeNumber(value(Top)),
                         toWholeNumber(value(Width)), toWholeNumber(value(Height)));
        // A width or height of zero or less is refused, while a negative left or top is kept.
        if (area.isEmpty())
            return std::nullopt;
        return SavedWindow{area, maximized == True};
    } catch (const AppError &) {
        return std::nullopt;
    }
}

void storeWindow(ConfigFile &config, const SavedWindow &window)
{
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<ConfigWrite> writes;
        // No entry is empty, so an absent one differs too.
        for (const auto &[key, text] : entries(window)) {
            if (snapshot.value(WindowSection, key, QString()) != text)
                writes.append({WindowSection, key, text});
        }
        return writes;
    });
}

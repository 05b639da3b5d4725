#pragma once

#include <QPoint>

// Where the settings dialog's controls sit in its client area.
namespace SettingsLayout {
constexpr QPoint Edit1{120 + 145 / 2, 8 + 20 / 2};
constexpr QPoint OkButton{190 + 75 / 2, 264 + 25 / 2};
} // namespace SettingsLayout

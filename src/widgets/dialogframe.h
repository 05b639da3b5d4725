#pragma once

#include <QSize>
#include <Qt>

class QWidget;

// Single-line border, system menu and close box only: the user cannot resize the dialog.
constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowCloseButtonHint;

// Fixes the client size and centres the dialog on its screen once: later openings keep
// wherever the user left it.
void fixSizeAndCentre(QWidget *dialog, QSize clientSize);

// Fills the widget's background with the system's button-face colour.
void fillWithButtonFace(QWidget *widget);

#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// The client area of a window whose first size is design: that size where the available area
// holds it together with the frame, else shrunk to fit; the frame centred in the area.
QRect fittedGeometry(QSize design, const QRect &available, const QMargins &frame);

// Gives a top-level window its first place on its screen, and places it once more when a
// window manager has framed it, since only then is the frame known.
void placeOnScreen(QWidget *window, QSize design);

// The client area a window takes back from the one it had: the same size, moved with its frame
// into the available area of the screen it lies on most (the nearest when it lies on none, as
// when that screen is gone), and shrunk only where the area is smaller. Nothing without a screen.
std::optional<QRect> restoredGeometry(const QRect &client, const QMargins &frame,
                                      const QList<QRect> &availableAreas);

// Gives a top-level window the client area it had, kept on a screen as restoredGeometry says,
// maximised if it was; without a screen it is placed as placeOnScreen does.
void restoreOnScreen(QWidget *window, const QRect &client, bool maximized, QSize design);

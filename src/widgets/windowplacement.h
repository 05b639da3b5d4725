#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The client area of a window whose first size is design: that size where the available area
// holds it together with the frame, else shrunk to fit; the frame centred in the area.
QRect fittedGeometry(QSize design, const QRect &available, const QMargins &frame);

// Gives a top-level window its first place on its screen, and places it once more when a
// window manager has framed it, since only then is the frame known.
void placeOnScreen(QWidget *window, QSize design);

// Whether a window may take back a client area that it had: framed, it lies within the
// available area of one of the screens, so it is neither lost with a screen nor too large.
bool fitsOnAScreen(const QRect &client, const QMargins &frame, const QList<QRect> &availableAreas);

// Gives a top-level window the client area it had, maximised if it was, when that still fits
// on a screen; otherwise places it as placeOnScreen does.
void restoreOnScreen(QWidget *window, const QRect &client, bool maximized, QSize design);

#pragma once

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

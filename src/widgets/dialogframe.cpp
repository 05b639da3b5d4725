/*
 * Sizes and centres a dialog, and gives a widget the button colour through its palette.
 */
#include "widgets/dialogframe.h"

#include <QScreen>
#include <QWidget>

void fixSizeAndCentre(QWidget *dialog, QSize clientSize)
{
    dialog->setFixedSize(clientSize);
    QRect frame(QPoint(), clientSize);
    // Only the client size is centred; the title bar and border are not counted.
    frame.moveCenter(dialog->screen()->availableGeometry().center());
    dialog->move(frame.topLeft());
}

void fillWithButtonFace(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
}

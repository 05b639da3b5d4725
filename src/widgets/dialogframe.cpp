#include "widgets/dialogframe.h"

#include <QApplication>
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
    // The application's button colour as it is now, which a palette change of the application
    // may have made another before it reached the widget's own.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QApplication::palette(widget).color(QPalette::Button));
    widget->setPalette(palette);
}

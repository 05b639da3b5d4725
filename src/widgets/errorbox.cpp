#include "widgets/errorbox.h"

#include <QApplication>
#include <QMessageBox>

void showErrorBox(const QString &message)
{
    try {
        QMessageBox::critical(QApplication::activeWindow(), applicationTitle(),
                              errorBoxText(message));
    } catch (...) {
        // Nothing is left to report to; the program goes on.
    }
}

#include "widgets/errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// File names and queries are shown as they are, never read as markup.
void showBox(QMessageBox::Icon icon, const QString &text)
{
    try {
        QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (...) {
        // Nothing is left to report to; the program goes on.
    }
}

} // namespace

void showErrorBox(const QString &message)
{
    showBox(QMessageBox::Critical, errorBoxText(message));
}

void showNoticeBox(const QString &message)
{
    showBox(QMessageBox::Warning, message);
}

void runGuardedLater(QObject *context, std::function<void()> operation)
{
    QTimer::singleShot(0, context, [operation = std::move(operation)] { guarded(operation); });
}

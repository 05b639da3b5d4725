/*
 * Holds an error's text in two forms and shows messages in a modal box that lets no exception out.
 */
#include "platform/apperror.h"

#include <QApplication>
#include <QMessageBox>

// m_utf8 is built from m_message because the parameter is already moved from; this relies on
// m_message being declared first.
AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString applicationTitle()
{
    return QStringLiteral("KavrinTXT小说阅读器");
}

QString errorBoxText(const QString &message)
{
    // "Error 5" gains a stop, while a text ending in ")" or "!" stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message)
{
    try {
        QMessageBox::critical(QApplication::activeWindow(), applicationTitle(),
                              errorBoxText(message));
    } catch (...) {
        // Nothing is left to report to; the program goes on.
    }
}

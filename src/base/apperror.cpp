/*
 * Holds the message also as UTF-8, so the pointer from what() stays valid as long as the exception
 * does.
 */
#include "base/apperror.h"

AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString applicationTitle()
{
    return QStringLiteral("KavrinTXT小说阅读器");
}

QString errorBoxText(const QString &message)
{
    // "?" sorts after "." and gets a stop, "!" sorts before it and does not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

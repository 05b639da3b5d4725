#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type of the program: operations throw it with the text the user sees.
class AppError final : public std::exception
{
public:
    explicit AppError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The application title: the program's name and the caption of its error boxes.
QString applicationTitle();

// The error box's text: a full stop is added when the last character sorts after it.
QString errorBoxText(const QString &message);

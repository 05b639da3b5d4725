#pragma once

#include <QString>
#include <exception>

class QWidget;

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

// Modal error box captioned with the application title, error icon and OK.
void showErrorBox(const QString &message);

// Runs an operation that Qt called into, so no exception crosses a Qt frame: a failure is
// shown in the error box and the program goes on. Returns whether it ran to the end.
template <typename Operation> bool guarded(Operation &&operation) noexcept
{
    try {
        operation();
        return true;
    } catch (const AppError &error) {
        showErrorBox(error.message());
    } catch (const std::exception &error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

#pragma once

#include "base/apperror.h"

#include <QString>
#include <exception>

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

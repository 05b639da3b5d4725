#pragma once

// The text of the program's error, for tests that compare what an operation raises.

#include "base/apperror.h"

#include <QString>
#include <utility>

// What errorText gives when nothing was thrown; no message of the program reads like it, so
// a comparison with the expected message fails.
inline const QString NothingThrown = QStringLiteral("<nothing thrown>");

// The message of the AppError that run throws, or NothingThrown when it returns.
template <typename Run> QString errorText(Run &&run)
{
    try {
        std::forward<Run>(run)();
    } catch (const AppError &error) {
        return error.message();
    }
    return NothingThrown;
}

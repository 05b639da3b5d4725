#pragma once

#include "base/apperror.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

// Modal error box captioned with the application title, error icon and OK.
void showErrorBox(const QString &message);

// The same with a warning icon and the message as it stands: something the user should know
// that is no failure.
void showNoticeBox(const QString &message);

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

// Runs an operation from the event loop once what called returns (a menu, the filter that
// opened it), guarded; nothing runs once context is gone.
void runGuardedLater(QObject *context, std::function<void()> operation);

// Calls handler (a member function of context, or a callable) with the signal's arguments,
// or with none when it takes none.
template <typename Context, typename Handler, typename... Arguments>
void callHandler(Context *context, const Handler &handler, const Arguments &...arguments)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<Handler, Context *, const Arguments &...>)
            std::invoke(handler, context, arguments...);
        else
            std::invoke(handler, context);
    } else if constexpr (std::is_invocable_v<Handler, const Arguments &...>) {
        std::invoke(handler, arguments...);
    } else {
        std::invoke(handler);
    }
}

// Connects a signal to a handler that may throw, run through guarded.
template <typename Sender, typename Signal, typename Context, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Context *context,
                                       Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [context, handler](const auto &...arguments) {
            guarded([&] { callHandler(context, handler, arguments...); });
        },
        type);
}

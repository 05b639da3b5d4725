#pragma once

// A modal dialog or popup menu runs its own event loop, so a test acts in it from a timer. The
// watch below waits until the window is really the one taking input instead of guessing a
// delay, and ends the window after the action even when a check inside the action failed and
// returned early: a failure then fails the test instead of hanging it in the window's loop.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace ModalDialogs {

template <typename Window>
[[nodiscard]] std::unique_ptr<QTimer> whenShown(std::function<QWidget *()> current,
                                                std::function<void(Window *)> action)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer *raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, current, action] {
        auto *shown = qobject_cast<Window *>(current());
        if (!shown || !shown->isVisible() || !shown->isActiveWindow())
            return;
        raw->stop();
        const QPointer<Window> window(shown);
        action(shown);
        if (!window || !window->isVisible())
            return;
        window->close();
        if (window && window->isVisible())
            window->hide();
        // A failed check has already been reported; otherwise leaving the window open is the
        // failure.
        if (!QTest::currentTestFailed())
            QTest::qFail("the action left the window open", __FILE__, __LINE__);
    });
    timer->start();
    return timer;
}

} // namespace ModalDialogs

// Runs action on the next modal window of type Dialog once it is the active modal widget, from
// the event loop that the window runs. The watch lasts as long as the returned timer.
template <typename Dialog>
[[nodiscard]] std::unique_ptr<QTimer> whenModal(std::function<void(Dialog *)> action)
{
    return ModalDialogs::whenShown<Dialog>([] { return QApplication::activeModalWidget(); },
                                           std::move(action));
}

// The same for the next popup of type Popup, such as a menu run by QMenu::exec.
template <typename Popup>
[[nodiscard]] std::unique_ptr<QTimer> whenPopup(std::function<void(Popup *)> action)
{
    return ModalDialogs::whenShown<Popup>([] { return QApplication::activePopupWidget(); },
                                          std::move(action));
}

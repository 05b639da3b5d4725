#include "widgets/application.h"

#include "settings/deferredsync.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

namespace {

// Qt hands one input event to the window first and then to widgets and their parents, as the
// same object or as a copy with the same time stamp; each of those steps is one delivery.
struct Delivery
{
    const QEvent *event;
    QEvent::Type type;
    quint64 timestamp;
    QPointF globalPosition;
    int buttonOrKey;
};

Delivery describe(const QEvent *event)
{
    Delivery delivery{
        event, event->type(), static_cast<const QInputEvent *>(event)->timestamp(), {}, 0};
    if (event->isPointerEvent()) {
        const auto *pointer = static_cast<const QSinglePointEvent *>(event);
        delivery.globalPosition = pointer->globalPosition();
        delivery.buttonOrKey = int(pointer->button());
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        delivery.buttonOrKey = static_cast<const QKeyEvent *>(event)->key();
    }
    return delivery;
}

bool sameInput(const Delivery &a, const Delivery &b)
{
    if (a.event == b.event)
        return true;
    return a.type == b.type && a.timestamp == b.timestamp && a.timestamp != 0 &&
           a.globalPosition == b.globalPosition && a.buttonOrKey == b.buttonOrKey;
}

std::vector<Delivery> &deliveries()
{
    static std::vector<Delivery> inProgress;
    return inProgress;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Told from the syncing thread, shown from the event loop.
    setSyncFailureReport([this](const AppError &error) {
        QMetaObject::invokeMethod(
            this, [message = error.message()] { showErrorBox(message); }, Qt::QueuedConnection);
    });
}

Application::~Application()
{
    setSyncFailureReport({});
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    if (!event->isInputEvent())
        return QApplication::notify(receiver, event);
    auto &inProgress = deliveries();
    const Delivery delivery = describe(event);
    const bool firstDelivery =
        std::none_of(inProgress.begin(), inProgress.end(),
                     [&](const Delivery &d) { return sameInput(d, delivery); });
    if (!firstDelivery)
        return QApplication::notify(receiver, event);
    if (MessageFilterList::filter(receiver, event))
        return true;
    inProgress.push_back(delivery);
    const bool result = QApplication::notify(receiver, event);
    inProgress.pop_back();
    return result;
}

/*
 * Offers an event to the message filters on its first delivery only, before Qt handles it. Qt can
 * call notify again with the same event object for a parent widget, so the events under delivery
 * are kept in a stack that tells such repeats apart.
 */
#include "platform/application.h"

#include "platform/messagefilters.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<const QEvent *> &eventsInDelivery()
{
    static std::vector<const QEvent *> events;
    return events;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    auto &delivering = eventsInDelivery();
    const bool firstDelivery =
        std::find(delivering.begin(), delivering.end(), event) == delivering.end();
    if (firstDelivery && MessageFilterList::filter(receiver, event))
        return true;
    if (!firstDelivery)
        return QApplication::notify(receiver, event);
    // Deliveries nest: a handler may send another event, which is pushed and popped above this
    // one.
    delivering.push_back(event);
    const bool result = QApplication::notify(receiver, event);
    delivering.pop_back();
    return result;
}

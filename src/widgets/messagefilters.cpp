/*
 * Passes input events from the window system through a shared list of filters before normal
 * delivery, and supplies predicates that filters can use to sort them. An event of another kind,
 * one the program made itself, or one arriving during a platform loop goes by untouched. For the
 * rest, the receiver is resolved to a target widget, and event and target go to the filters whose
 * owners still live. The list is one static vector without a lock, so adding and filtering belong
 * on the GUI thread.
 */
#include "widgets/messagefilters.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isFilteredKind(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Loops that the platform runs by itself (a popup menu, the file and colour dialogs, the
// error box) do not pass the filters. Other popups, such as a combo box's list, run none.
bool platformLoopActive()
{
    if (qobject_cast<const QMenu *>(QApplication::activePopupWidget()))
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    return qobject_cast<const QFileDialog *>(modal) || qobject_cast<const QColorDialog *>(modal) ||
           qobject_cast<const QMessageBox *>(modal);
}

QWidget *widgetOfWindow(QObject *receiver)
{
    const auto *window = qobject_cast<QWindow *>(receiver);
    if (!window)
        return nullptr;
    // A top-level widget not yet given a native window has a null handle, which cannot equal the
    // non-null window sought.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

QWidget *targetOf(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (QWidget *focus = QApplication::focusWidget())
            return focus;
        return qobject_cast<QWidget *>(receiver);
    }
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        return widget;
    QWidget *top = widgetOfWindow(receiver);
    if (!top)
        return nullptr;
    // The cast holds because key events have returned above and the other filtered kinds, mouse
    // and wheel, all derive from QSinglePointEvent. Its position is relative to the receiving
    // window, as childAt expects of top.
    const auto *pointer = static_cast<QSinglePointEvent *>(event);
    QWidget *child = top->childAt(pointer->position().toPoint());
    return child ? child : top;
}

} // namespace

std::vector<MessageFilterList::Entry> &MessageFilterList::entries()
{
    static std::vector<Entry> list;
    return list;
}

void MessageFilterList::add(QObject *owner, MessageFilter filter)
{
    entries().push_back({owner, std::move(filter)});
}

bool MessageFilterList::filter(QObject *receiver, QEvent *event)
{
    // Only spontaneous events, those from the window system, count; one sent or posted by the
    // program passes unfiltered.
    if (!isFilteredKind(event) || !event->spontaneous())
        return false;
    if (platformLoopActive())
        return false;

    const FilterMessage message{event, targetOf(receiver, event)};
    bool handled = false;
    auto &list = entries();
    std::erase_if(list, [](const Entry &entry) { return !entry.owner; });
    // A filter may run a loop of its own (a popup menu); copy so the list may change meanwhile.
    const std::vector<Entry> snapshot = list;
    // A handled event still reaches the older filters: with A added before B, B runs first, and A
    // then sees B's flag and may change it. A filter added meanwhile first sees the next event.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // Checked again because an earlier filter in this pass may have destroyed this owner.
        if (it->owner)
            it->filter(message, handled);
    }
    return handled;
}

bool isDescendantOf(const QWidget *target, const QWidget *ancestor)
{
    // isAncestorOf stays within one window, so a dialog parented to ancestor does not count.
    return target && ancestor && target != ancestor && ancestor->isAncestorOf(target);
}

bool isRightRelease(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent *>(event)->button() == Qt::RightButton;
}

bool isSystemKey(const QEvent *event)
{
    return event->type() == QEvent::KeyPress &&
           (static_cast<const QKeyEvent *>(event)->modifiers() & Qt::AltModifier);
}

bool isControlN(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress || isSystemKey(event))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_N && (key->modifiers() & Qt::ControlModifier);
}

const QKeyEvent *keyPressInWindow(const FilterMessage &message, const QWidget *window)
{
    if (message.event->type() != QEvent::KeyPress || isSystemKey(message.event) ||
        !message.target || message.target->window() != window)
        return nullptr;
    return static_cast<const QKeyEvent *>(message.event);
}

namespace {

constexpr char CaretFieldProperty[] = "kavrinCaretField";

} // namespace

void markCaretField(QWidget *field)
{
    field->setProperty(CaretFieldProperty, true);
}

bool isCaretField(const QObject *target)
{
    // A widget never marked yields an invalid QVariant, which reads as false.
    return target && target->property(CaretFieldProperty).toBool();
}

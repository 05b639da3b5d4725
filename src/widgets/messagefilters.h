#pragma once

#include <QPointer>
#include <functional>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

// One input event as the application-wide filters see it.
struct FilterMessage
{
    QEvent *event = nullptr;
    // Where the window system would send it: the focus widget for keys, the widget under
    // the pointer for mouse buttons. May be null.
    QWidget *target = nullptr;
};

using MessageFilter = std::function<void(const FilterMessage &message, bool &handled)>;

// The program's list of application-wide message filters. Every input event that a loop of
// the program takes passes through all of them, the most recently added first, with one
// handled flag; a handled event is dropped.
class MessageFilterList final
{
public:
    // The filter stays in force while owner lives.
    static void add(QObject *owner, MessageFilter filter);

    // Runs every filter; true when the event must be dropped. The application object calls
    // it once per event, on its first delivery.
    static bool filter(QObject *receiver, QEvent *event);

private:
    struct Entry
    {
        QPointer<QObject> owner;
        MessageFilter filter;
    };
    static std::vector<Entry> &entries();
};

// The target is a strict descendant of ancestor (a widget is not its own descendant).
bool isDescendantOf(const QWidget *target, const QWidget *ancestor);

// A right-button release.
bool isRightRelease(const QEvent *event);

// A key pressed with Alt held: a system key, which no rule looks at.
bool isSystemKey(const QEvent *event);

// Ctrl+N pressed without Alt, whatever other modifiers are held.
bool isControlN(const QEvent *event);

// A text field of the program's own whose caret the arrow keys move: they turn no page there.
void markCaretField(QWidget *field);
bool isCaretField(const QObject *target);

// The key press, when the message is one without Alt held that goes to a control of window.
const QKeyEvent *keyPressInWindow(const FilterMessage &message, const QWidget *window);

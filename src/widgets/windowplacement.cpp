/*
 * Works out where a top-level window goes and applies it, either centred at a first size or at the
 * geometry it had before. Two functions are pure arithmetic on client rectangles and frame
 * margins; the others read the screens and move the window. Since the frame is unknown until the
 * window is shown, small event filters owned by the window finish the work later and then delete
 * themselves. Without a usable screen the window is left as it is.
 */
#include "widgets/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Null margins before the native window exists, and also while nothing has framed it;
// FramePlacement takes null as not yet known.
QMargins frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

void place(QWidget *window, QSize design, const QMargins &frame)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect client = fittedGeometry(design, screen->availableGeometry(), frame);
    window->resize(client.size());
    // A top-level window's position is its frame's.
    window->move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

// Waits for the first move, resize or show at which the frame has margins, then places the window
// again from the design size. If no frame comes, it stays until the window, its parent, is
// destroyed.
class FramePlacement final : public QObject
{
public:
    FramePlacement(QWidget *window, QSize design) : QObject(window), m_design(design)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            const QMargins frame = frameOf(window);
            if (!frame.isNull()) {
                // Must come before place, whose resize and move would send events back into this
                // filter.
                window->removeEventFilter(this);
                place(window, m_design, frame);
                // Deleted later because this object's own eventFilter is still running.
                deleteLater();
            }
        }
        return false;
    }

private:
    const QSize m_design;
};

// Maximises a window as it is first shown: a window manager (openbox) gives back the normal state
// to a window mapped maximised once the program lays it out after the mapping.
class MaximiseOnShow final : public QObject
{
public:
    explicit MaximiseOnShow(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            // The zero timer fires once control is back in the event loop, after the show event
            // has been handled; with window as its context, it is dropped if the window goes
            // first.
            QTimer::singleShot(0, window, [window] {
                window->setWindowState(window->windowState() | Qt::WindowMaximized);
            });
            deleteLater();
        }
        return false;
    }
};

} // namespace

QRect fittedGeometry(QSize design, const QRect &available, const QMargins &frame)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = design.boundedTo(available.size() - frameSize).expandedTo(QSize(1, 1));
    // With an area of 1920x1040 at 0,0, margins of 1, 30, 1 and 1 (left, top, right, bottom) and a
    // design of 1000x2000, the client shrinks to 1000x1009, the frame is 1002x1040 at 459,0 and
    // the client starts at 460,30.
    const QPoint frameTopLeft = available.center() - QRect(QPoint(), size + frameSize).center();
    return {frameTopLeft + QPoint(frame.left(), frame.top()), size};
}

void placeOnScreen(QWidget *window, QSize design)
{
    place(window, design, frameOf(window));
    new FramePlacement(window, design);
}

std::optional<QRect> restoredGeometry(const QRect &client, const QMargins &frame,
                                      const QList<QRect> &availableAreas)
{
    if (availableAreas.isEmpty())
        return std::nullopt;
    const QRect framed = client.marginsAdded(frame);
    // The overlap in pixels, 0 when the two do not meet; 64-bit, as are the squared distances, so
    // that large coordinates cannot overflow.
    const auto shared = [&framed](const QRect &area) {
        const QRect common = area.intersected(framed);
        return qint64(common.width()) * common.height();
    };
    const auto distance = [&framed](const QRect &area) {
        const QPoint apart = area.center() - framed.center();
        return qint64(apart.x()) * apart.x() + qint64(apart.y()) * apart.y();
    };
    const QRect area = *std::min_element(
        availableAreas.begin(), availableAreas.end(), [&](const QRect &a, const QRect &b) {
            // The larger overlap comes first; distance between centres decides between equal
            // overlaps, which covers a window lying on no area at all.
            return shared(a) != shared(b) ? shared(a) > shared(b) : distance(a) < distance(b);
        });
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = client.size().boundedTo(area.size() - frameSize).expandedTo(QSize(1, 1));
    const QSize framedSize = size + frameSize;
    // Moves the frame no further than needed: a frame 1000 wide at 1500 in an area from 0 to 1920
    // goes to 920, while one at 300 stays.
    const QPoint frameTopLeft(
        std::clamp(framed.left(), area.left(), area.left() + area.width() - framedSize.width()),
        std::clamp(framed.top(), area.top(), area.top() + area.height() - framedSize.height()));
    return QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size);
}

void restoreOnScreen(QWidget *window, const QRect &client, bool maximized, QSize design)
{
    QList<QRect> availableAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        availableAreas << screen->availableGeometry();
    const std::optional<QRect> restored = restoredGeometry(client, frameOf(window), availableAreas);
    if (!restored) {
        placeOnScreen(window, design);
        return;
    }
    // Set before maximising, so the window has this geometry as its normal one to return to.
    window->setGeometry(*restored);
    if (maximized)
        new MaximiseOnShow(window);
}

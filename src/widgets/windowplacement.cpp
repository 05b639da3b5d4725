/*
 * Sizes and centres top-level windows, and gives back an earlier client area that still fits.
 * placeOnScreen places the window at once with whatever frame is known, and a FramePlacement
 * watches its move, resize and show events until the margins are no longer null, then places it a
 * second time and deletes itself.
 */
#include "widgets/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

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
                // The filter is removed first, since place moves and resizes the window and would
                // bring those events back here; deletion is deferred because this object is still
                // running.
                window->removeEventFilter(this);
                place(window, m_design, frame);
                deleteLater();
            }
        }
        return false;
    }

private:
    const QSize m_design;
};

} // namespace

QRect fittedGeometry(QSize design, const QRect &available, const QMargins &frame)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = design.boundedTo(available.size() - frameSize).expandedTo(QSize(1, 1));
    // With an 800x600 design, an area of 1920x1080 at 0,0 and a frame of 2 left, 2 right, 30 top
    // and 2 bottom, the centres are 959,539 and 401,315, so the frame starts at 558,224 and the
    // client at 560,254.
    const QPoint frameTopLeft = available.center() - QRect(QPoint(), size + frameSize).center();
    return {frameTopLeft + QPoint(frame.left(), frame.top()), size};
}

void placeOnScreen(QWidget *window, QSize design)
{
    place(window, design, frameOf(window));
    new FramePlacement(window, design);
}

bool fitsOnAScreen(const QRect &client, const QMargins &frame, const QList<QRect> &availableAreas)
{
    const QRect framed = client.marginsAdded(frame);
    return std::any_of(availableAreas.begin(), availableAreas.end(),
                       [&framed](const QRect &area) { return area.contains(framed); });
}

void restoreOnScreen(QWidget *window, const QRect &client, bool maximized, QSize design)
{
    QList<QRect> availableAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        availableAreas << screen->availableGeometry();
    if (!fitsOnAScreen(client, frameOf(window), availableAreas)) {
        placeOnScreen(window, design);
        return;
    }
    // setGeometry takes the client area without the frame; it comes before maximising so that the
    // window has this size to return to.
    window->setGeometry(client);
    if (maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

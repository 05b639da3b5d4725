/*
 * Gives the page the whole screen and puts the window back afterwards. toggle() chooses between
 * enter() and leave() by the window's own state, and the two share m_hidden, the list of parts to
 * show again. Keys arrive through takeInput(). Pointer moves arrive through eventFilter(), which
 * enter() installs on the native window and leave() removes, and showBarAt() turns each move into
 * showing or hiding the bar.
 */
#include "app/fullscreen.h"

#include "app/gotodialog.h"
#include "pages/pagetemplate.h"
#include "session/bookreading.h"
#include "session/readingsession.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace {

// The pointer this near the bottom edge brings the bar.
constexpr int EdgeHeight = 6;

} // namespace

FullScreen::FullScreen(const ReaderParts &parts, QList<QWidget *> frame)
    : ReaderFeature(parts), m_frame(std::move(frame)), m_bar(new QLabel(parts.window))
{
    m_bar->setObjectName(QStringLiteral("FullScreenBar"));
    m_bar->setTextFormat(Qt::PlainText);
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setAutoFillBackground(true);
    m_bar->setContentsMargins(8, 3, 8, 3);
    m_bar->hide();
}

QList<Command> FullScreen::commands()
{
    return {{"FullScreen", QStringLiteral("全屏(&W)"), QKeySequence(Qt::Key_F11),
             [this] { toggle(); }}};
}

void FullScreen::toggle()
{
    if (m_parts.window->isFullScreen())
        leave();
    else
        enter();
}

// A maximised window keeps that state for its return.
void FullScreen::enter()
{
    m_hidden.clear();
    for (QWidget *part : m_frame) {
        // A part that is already hidden stays off the list, so leave() does not bring up something
        // that was not showing before.
        if (part->isVisibleTo(m_parts.window)) {
            m_hidden.append(part);
            part->hide();
        }
    }
    m_parts.window->setWindowState(m_parts.window->windowState() | Qt::WindowFullScreen);
    // A filter on the QWindow sees moves before Qt hands them to a child widget, so moves over the
    // page count too. windowHandle() is null until the native window exists.
    if (QWindow *screen = m_parts.window->windowHandle())
        screen->installEventFilter(this);
}

void FullScreen::leave()
{
    m_bar->hide();
    if (QWindow *screen = m_parts.window->windowHandle())
        screen->removeEventFilter(this);
    m_parts.window->setWindowState(m_parts.window->windowState() & ~Qt::WindowFullScreen);
    for (QWidget *part : std::as_const(m_hidden))
        part->show();
    m_hidden.clear();
}

// F11 enters and leaves; Esc leaves, and outside full screen goes on to where it always went.
bool FullScreen::takeInput(const FilterMessage &message)
{
    QWidget *window = m_parts.window;
    const QKeyEvent *key = keyPressInWindow(message, window);
    // The keypad flag is ignored, but any other modifier, as in Shift+F11, leaves the key to
    // others.
    if (!key || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (key->key() == Qt::Key_F11) {
        // Repeats of a held F11 are swallowed without toggling, or the window would flip in and
        // out until the release.
        if (!key->isAutoRepeat())
            toggle();
        return true;
    }
    if (key->key() == Qt::Key_Escape && window->isFullScreen()) {
        leave();
        return true;
    }
    return false;
}

bool FullScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && m_parts.window->isFullScreen()) {
        const auto *move = static_cast<const QMouseEvent *>(event);
        showBarAt(m_parts.window->mapFromGlobal(move->globalPosition().toPoint()).y());
    }
    return ReaderFeature::eventFilter(watched, event);
}

// Shown while the pointer is at the bottom edge or over the bar, gone once it leaves.
void FullScreen::showBarAt(int y)
{
    QWidget *window = m_parts.window;
    // The bar needs a deeper move to appear than to stay. In a window 1080 high with a bar of 24,
    // it comes at y 1074 and goes once y falls below 1056.
    const bool over = m_bar->isVisible() ? y >= m_bar->y() : y >= window->height() - EdgeHeight;
    if (!over) {
        m_bar->hide();
        return;
    }
    if (m_bar->isVisible())
        return;
    const ReadingSession &session = *m_parts.session;
    const ReaderState &state = session.state();
    QStringList parts{statusText(state.CurrentPage, state.PageCount)};
    guarded([&] {
        const QString title =
            chapterTitleAt(session.chapters(), session.topOffset(), session.record());
        // Without a title the part is left out, so no empty stretch stands between two dots.
        if (!title.isEmpty())
            parts << title;
    });
    parts << readText(session.readPercent());
    m_bar->setText(parts.join(QStringLiteral(" · ")));
    // No layout places the bar: its height follows from the text just set, and raise() lifts it
    // over the page.
    const int height = m_bar->sizeHint().height();
    m_bar->setGeometry(0, window->height() - height, window->width(), height);
    m_bar->raise();
    m_bar->show();
}

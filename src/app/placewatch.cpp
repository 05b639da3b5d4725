/*
 * Keeps track of the text at the top of the view and carries reading across page ends. A timer
 * drives watchPlace(), while takeInput() sends keys and the wheel to readOn() and sets or clears
 * m_autoScroll, which watchPlace() reads. The view answers through callbacks, so each request
 * remembers session->shownPages() and its answer is dropped if another page has been shown since.
 * On quitting, one last look comes before the place is written.
 */
#include "app/placewatch.h"

#include "session/readingsession.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

namespace {

// The view is asked this often where its top stands; a place is kept once two looks agree.
constexpr int PlaceLookMs = 500;

} // namespace

PlaceWatch::PlaceWatch(const ReaderParts &parts)
    : ReaderFeature(parts), m_timer(new QTimer(this)), m_resumeNotice(new QFrame(parts.window)),
      m_resumeText(new QLabel(m_resumeNotice))
{
    m_timer->setInterval(PlaceLookMs);
    connectGuarded(m_timer, &QTimer::timeout, this, &PlaceWatch::watchPlace);
    m_timer->start();
    // Leaving keeps the place last seen; a failed write has no one left to tell.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // The look must come first: it notes the newest offset in the session, which
        // keepSeenPlace() then keeps.
        lookAtPlaceBeforeLeaving();
        try {
            m_parts.session->keepSeenPlace();
        } catch (const AppError &) {
        }
    });

    m_resumeNotice->setObjectName(QStringLiteral("ResumeNotice"));
    auto *row = new QHBoxLayout(m_resumeNotice);
    row->setContentsMargins(6, 2, 6, 2);
    auto *back = new QPushButton(QStringLiteral("回到该处 (Ctrl+Z)"), m_resumeNotice);
    back->setObjectName(QStringLiteral("ReturnToPlace"));
    // A click on the button leaves the keyboard where it was, so the reading keys go on working.
    back->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_resumeText);
    row->addWidget(back);
    row->addStretch(1);
    ReadingSession *session = parts.session;
    connectGuarded(back, &QPushButton::clicked, session, &ReadingSession::returnToPlace);
    m_resumeNotice->hide();
    parts.notices->addWidget(m_resumeNotice);
    connect(session, &ReadingSession::offerChanged, this, &PlaceWatch::showResumeOffer);
}

QList<Command> PlaceWatch::commands()
{
    return {{"ReturnToPlace", QStringLiteral("回到上次读到的位置(&B)"),
             QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_parts.session->returnToPlace(); }}};
}

void PlaceWatch::watchPlace()
{
    ReadingSession *session = m_parts.session;
    BrowserView *view = m_parts.view;
    if (session->state().CurrentFile.isEmpty() || !view->showsWrittenPage())
        return;
    // An offset measured on one page means nothing in another page's text, hence the comparison
    // when the answer comes.
    const quint64 shown = session->shownPages();
    view->readTopTextOffset([session, shown](qint64 offset) {
        if (!session->leaving() && offset >= 0 && shown == session->shownPages())
            guarded([&] { session->viewTopAt(offset); });
    });
    if (m_autoScroll) {
        view->readAtEnd([this, session, view, shown](bool atEnd) {
            // m_autoScroll is tested again because a click may have stopped the scrolling while
            // the view was being asked.
            if (session->leaving() || !atEnd || !m_autoScroll || shown != session->shownPages())
                return;
            // On page 6 of 7 the flag stays set, page 7 is shown and scrolling starts afresh
            // there. At the end of page 7 it is cleared and nothing more is turned.
            m_autoScroll = session->state().CurrentPage < session->state().PageCount;
            if (m_autoScroll && guarded([session] { session->next(); }))
                view->startAutoScroll();
        });
    }
}

// The last look may be up to one interval old: a scroll just before the end of the session is
// kept too.
void PlaceWatch::lookAtPlaceBeforeLeaving()
{
    ReadingSession *session = m_parts.session;
    if (session->state().CurrentFile.isEmpty() || !m_parts.view->showsWrittenPage())
        return;
    QEventLoop wait;
    // The callback may run after this function has given up waiting. The shared flag and the
    // QPointer keep it from touching a local variable or a loop that is gone.
    const auto answered = std::make_shared<bool>(false);
    const quint64 shown = session->shownPages();
    m_parts.view->readTopTextOffset(
        [session, shown, answered, loop = QPointer<QEventLoop>(&wait)](qint64 offset) {
            *answered = true;
            if (!session->leaving() && offset >= 0 && shown == session->shownPages())
                session->noteViewTop(offset);
            if (loop)
                loop->quit();
        });
    // Bounds the wait, so that a view that does not answer cannot hold up the quitting.
    QTimer::singleShot(PlaceLookMs, &wait, &QEventLoop::quit);
    // An answer given at once would call quit() before exec() starts, where it has no effect; the
    // flag avoids waiting in vain.
    if (!*answered)
        wait.exec();
}

void PlaceWatch::showResumeOffer()
{
    const auto &offer = m_parts.session->offer();
    // The old text may stay when the offer is gone, since the notice is hidden then.
    if (offer)
        m_resumeText->setText(QStringLiteral("上次读到第 %1 页").arg(offer->page));
    m_resumeNotice->setVisible(offer.has_value());
}

// Space, PageDown, PageUp and the wheel over the page read on across its ends.
bool PlaceWatch::takeInput(const FilterMessage &message)
{
    QEvent *event = message.event;
    if (!isDescendantOf(message.target, m_parts.view->viewWindow()) ||
        m_parts.session->state().CurrentFile.isEmpty())
        return false;
    switch (event->type()) {
    // The first press of a double click clears the flag and the double click then sets it. Both
    // events return false, so the view still receives them.
    case QEvent::MouseButtonDblClick:
        m_autoScroll = true;
        return false;
    case QEvent::MouseButtonPress:
        m_autoScroll = false;
        return false;
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool shift = modifiers == Qt::ShiftModifier;
        if (modifiers != Qt::NoModifier && !shift)
            return false;
        // Shift turns Space round but is not accepted with PageDown or PageUp, which then go on to
        // others. Keys pass 0 lines; the wheel passes a count.
        if ((key->key() == Qt::Key_Space && !shift) || (key->key() == Qt::Key_PageDown && !shift))
            readOn(1, 0);
        else if ((key->key() == Qt::Key_Space && shift) || (key->key() == Qt::Key_PageUp && !shift))
            readOn(-1, 0);
        else
            return false;
        return true;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<const QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        // A wheel turned with a modifier held, or purely sideways, is left to others.
        if (wheel->modifiers() != Qt::NoModifier || delta == 0)
            return false;
        // One wheel notch is 120 units. With 3 lines a notch, a delta of -240 reads on by 6 lines,
        // and a touchpad's -40 by 1.
        readOn(delta < 0 ? 1 : -1, std::abs(delta) / 120.0 * QApplication::wheelScrollLines());
        return true;
    }
    default:
        return false;
    }
}

// A step that finds the view at the page's end goes on at the top of the next page; one at
// its top goes back to the end of the previous one.
void PlaceWatch::readOn(int direction, double lines)
{
    ReadingSession *session = m_parts.session;
    BrowserView *view = m_parts.view;
    const quint64 shown = session->shownPages();
    view->scrollBy(direction, lines, [session, view, direction, shown](bool moved) {
        // A step that moved the view is complete; the page is turned only when there was no room
        // left to scroll.
        if (session->leaving() || moved || shown != session->shownPages())
            return;
        guarded([&] {
            if (direction > 0) {
                session->next();
            } else if (session->state().CurrentPage > 1) {
                // The previous page has to be shown before the scroll, or the end of the present
                // page would be sought. On page 1 nothing happens.
                session->previous();
                view->scrollToEnd();
            }
        });
    });
}

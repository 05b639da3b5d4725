/*
 * Moves the reader to a page, a chapter or a piece of text in the open book, and fills the page
 * label's hint. A text search runs in a loop: findMatch builds a request, the search runner works
 * on it, and showMatch shows the page, selects the match and stores it in m_lastMatch, from which
 * the next findMatch goes on. Chapter steps and the hint start from the session's offset at the
 * top of the view instead. Without an open book no command moves the page.
 */
#include "app/finding.h"

#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/gotodialog.h"
#include "app/searchrunner.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "pages/scriptconversion.h"
#include "session/bookreading.h"
#include "session/readingsession.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace {

// Calls a function for each event of one type the watched widget receives; the event goes on
// unless the function says it took it.
class EventWatch final : public QObject
{
public:
    // The watched widget is the parent and deletes the watch with itself, so callers need not keep
    // the pointer.
    EventWatch(QWidget *watched, QEvent::Type type, std::function<bool(QEvent *)> action)
        : QObject(watched), m_type(type), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && m_action(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_action;
};

} // namespace

Finding::Finding(const ReaderParts &parts)
    : ReaderFeature(parts), m_gotoDialog(new GotoDialog(parts.window)),
      m_chapterDialog(new ChapterDialog(parts.window)), m_findDialog(new FindDialog(parts.window)),
      m_searchRunner(new SearchRunner(this))
{
    connectGuarded(m_findDialog, &FindDialog::findRequested, this, &Finding::findMatch);
    connect(m_findDialog, &FindDialog::searchCancelled, m_searchRunner, &SearchRunner::cancel);
    connectGuarded(m_searchRunner, &SearchRunner::finished, this, &Finding::showMatch);
    connectGuarded(m_searchRunner, &SearchRunner::failed, this,
                   [this](const std::exception_ptr &error) {
                       // Clearing the note also ends the dialog's searching state; otherwise Esc
                       // would still try to cancel a search that has already failed.
                       m_findDialog->setStatus(QString());
                       std::rethrow_exception(error);
                   });
    new EventWatch(parts.pageLabel, QEvent::MouseButtonDblClick, [this](QEvent *) {
        runGuardedLater(this, [this] { gotoPage(); });
        return false;
    });
    // The tip stays empty when no book is open, and QToolTip hides itself on an empty text.
    // Returning true keeps the label from handling the event with a tip of its own.
    new EventWatch(parts.pageLabel, QEvent::ToolTip, [this](QEvent *event) {
        QString tip;
        guarded([&] { tip = pageToolTip(); });
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, m_parts.pageLabel);
        return true;
    });
}

QList<Command> Finding::commands()
{
    // Find Next and Find Previous keep F3 and Shift+F3: the platform's standard sequences for
    // them include Ctrl+G, which goes to a page.
    return {
        {"GotoPage", QStringLiteral("跳转到页(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] { gotoPage(); }},
        {"Chapters", QStringLiteral("章节目录(&T)..."), QKeySequence(Qt::CTRL | Qt::Key_T),
         [this] { showChapters(); }},
        {"Find", QStringLiteral("查找(&F)..."), QKeySequence(QKeySequence::Find),
         [this] { openFind(); }},
        {"FindNext", QStringLiteral("查找下一个(&N)"), QKeySequence(Qt::Key_F3),
         [this] { findMatch(SearchDirection::Forward); }},
        {"FindPrevious", QStringLiteral("查找上一个(&P)"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
         [this] { findMatch(SearchDirection::Backward); }},
        {"NextChapter", QStringLiteral("下一章(&D)"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         [this] { nextChapter(); }},
        {"PreviousChapter", QStringLiteral("上一章(&U)"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
         [this] { previousChapter(); }},
    };
}

void Finding::gotoPage()
{
    const ReaderState &state = m_parts.session->state();
    if (state.CurrentFile.isEmpty())
        return;
    // A result of 0 means that no page was chosen, and nothing moves.
    if (const qint32 page =
            m_gotoDialog->ask(state.CurrentPage, state.PageCount, m_parts.session->readPercent()))
        m_parts.session->showAt(state.CurrentFile, page);
}

void Finding::showChapters()
{
    ReadingSession &session = *m_parts.session;
    if (session.state().CurrentFile.isEmpty())
        return;
    const BookRecord record = session.record();
    const ChapterTable chapters = bookChapters(record.file, encodingOf(record));
    // A set, so several bookmarks in one chapter mark it once; a bookmark that no chapter holds
    // marks nothing.
    QSet<qsizetype> marked;
    for (const Bookmark &bookmark : record.bookmarks) {
        if (const std::optional<qsizetype> chapter = chapters.chapterHolding(bookmark.offset))
            marked.insert(*chapter);
    }
    const qsizetype chosen =
        m_chapterDialog->ask(chapters, chapters.chapterAt(session.topOffset()),
                             session.state().WordsPerPage, conversionOf(record), marked);
    // A negative index means that no chapter was chosen.
    if (chosen >= 0)
        session.goToOffset(chapters.offset(chosen));
}

void Finding::nextChapter()
{
    stepChapter(1);
}

void Finding::previousChapter()
{
    stepChapter(-1);
}

// The heading after (direction 1) or before (-1) the line at the top of the view.
void Finding::stepChapter(int direction)
{
    ReadingSession &session = *m_parts.session;
    if (session.state().CurrentFile.isEmpty())
        return;
    const ChapterTable chapters = session.chapters();
    if (chapters.isEmpty())
        return;
    const qint64 top = session.topOffset();
    const qsizetype at = chapters.chapterAt(top);
    // True when the heading found already lies in the wanted direction, so that it is the target
    // itself. With headings at 100, 500 and 900 and the top at 600 in the chapter of 500, a step
    // back goes to 500, the start of the same chapter, and a step forward to 900. With the top
    // exactly at 500, a step back goes to 100.
    const bool beyond = direction > 0 ? chapters.offset(at) > top : chapters.offset(at) < top;
    const qsizetype target = beyond ? at : at + direction;
    // Past the first or last heading the view stays where it is.
    if (target >= 0 && target < chapters.size())
        session.goToOffset(chapters.offset(target));
}

QString Finding::pageToolTip() const
{
    const ReadingSession &session = *m_parts.session;
    if (session.state().CurrentFile.isEmpty())
        return {};
    const qint64 top = session.topOffset();
    // The hint grows around the share read: the chapter title goes in front and the number of
    // bookmarks behind, and either is left out when there is none.
    QString tip = readText(session.readPercent());
    const BookRecord record = session.record();
    const ChapterTable chapters = bookChapters(record.file, encodingOf(record));
    if (const QString title = chapterTitleAt(chapters, top, record); !title.isEmpty())
        tip = title + QStringLiteral(" · ") + tip;
    if (!record.bookmarks.isEmpty())
        tip += QStringLiteral(" · %1 个书签").arg(record.bookmarks.size());
    return tip;
}

void Finding::openFind()
{
    m_findDialog->showWithQuerySelected();
}

void Finding::findMatch(SearchDirection direction)
{
    const ReaderState &state = m_parts.session->state();
    const QString typed = m_findDialog->query();
    if (typed.isEmpty() || state.CurrentFile.isEmpty()) {
        openFind();
        return;
    }
    // The text is searched as the file holds it: the query as the reader sees the page is
    // converted back.
    const BookRecord record = m_parts.session->record();
    const QString query = convertScript(typed, inverseOf(conversionOf(record)));
    // Going on from the last match while its page is still the one shown; otherwise from
    // the top of the current page.
    const LastMatch &last = m_lastMatch;
    // All four must hold: turning the page, opening another book or changing the query starts
    // afresh from the page top. The converted query is compared, so a changed script conversion
    // can also end the run. After a match at 1200 of length 4, Forward starts at 1204, past the
    // match, and Backward at 1200.
    const bool goingOn = last.found && last.file == state.CurrentFile && last.query == query &&
                         last.page == state.CurrentPage;
    qint64 from = pageStart(state.CurrentPage, state.WordsPerPage);
    if (goingOn)
        from = direction == SearchDirection::Forward ? last.start + last.length : last.start;
    // The book is searched beside the window, which goes on answering; showMatch shows what
    // is found.
    m_findDialog->showSearching();
    // The runner starts after the searching note is up, so that the note cannot overwrite the
    // outcome. The request carries the file and page size for showMatch to compare with the state
    // at that time.
    m_searchRunner->start(
        {state.CurrentFile, query, from, direction, state.WordsPerPage, encodingOf(record)});
}

void Finding::showMatch(const SearchRequest &request, const SearchHit &hit)
{
    const ReaderState &state = m_parts.session->state();
    // Another book or page size since the search began: its offsets are of another text.
    if (request.file != state.CurrentFile || request.wordsPerPage != state.WordsPerPage) {
        m_findDialog->setStatus(QString());
        return;
    }
    // Forgotten first and stored again only at the end, so that a failed search, or an error while
    // showing the page, leaves no match to go on from.
    m_lastMatch = {};
    if (!hit.found) {
        // Names the query from the dialog, as the reader typed it; request.query may be in the
        // other script.
        m_findDialog->setStatus(QStringLiteral("找不到“%1”").arg(m_findDialog->elidedQuery()));
        return;
    }
    if (!hit.wrapped)
        m_findDialog->setStatus(QString());
    else if (request.direction == SearchDirection::Forward)
        m_findDialog->setStatus(QStringLiteral("已查找到文末，从开头继续"));
    else
        m_findDialog->setStatus(QStringLiteral("已查找到开头，从文末继续"));
    // The page must be on its way to the view before its text can be selected. The selection uses
    // shownStart, while start is kept for the next search.
    m_parts.session->showAt(request.file, hit.page);
    m_parts.view->selectText(hit.shownStart, hit.shownStart + hit.length);
    m_lastMatch = {true, request.file, request.query, hit.page, hit.start, hit.length};
}

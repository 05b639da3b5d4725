#include "app/bookreading.h"
#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/form1.h"
#include "app/gotodialog.h"
#include "app/searchrunner.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "settings/bookreadings.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

// Going to a page, the chapter list and the search: commands beside the page turns that
// show their page through showAt like any other display.

namespace {

// Calls a function for each event of one type the watched widget receives; the event goes on
// unless the function says it took it.
class EventWatch final : public QObject
{
public:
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

void Form1::buildFindDialogs()
{
    m_gotoDialog = new GotoDialog(this);
    m_chapterDialog = new ChapterDialog(this);
    m_findDialog = new FindDialog(this);
    m_searchRunner = new SearchRunner(this);
    connectGuarded(m_findDialog, &FindDialog::findRequested, this, &Form1::findMatch);
    connect(m_findDialog, &FindDialog::searchCancelled, m_searchRunner, &SearchRunner::cancel);
    connectGuarded(m_searchRunner, &SearchRunner::finished, this, &Form1::showMatch);
    connectGuarded(m_searchRunner, &SearchRunner::failed, this,
                   [this](const std::exception_ptr &error) {
                       m_findDialog->setStatus(QString());
                       std::rethrow_exception(error);
                   });
    new EventWatch(m_lPage, QEvent::MouseButtonDblClick, [this](QEvent *) {
        runLater(&Form1::gotoPage);
        return false;
    });
    // The chapter at the top of the view and how much of the book lies before it.
    new EventWatch(m_lPage, QEvent::ToolTip, [this](QEvent *event) {
        QString tip;
        guarded([&] { tip = pageToolTip(); });
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, m_lPage);
        return true;
    });
}

void Form1::gotoPage()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    if (const qint32 page =
            m_gotoDialog->ask(m_state.CurrentPage, m_state.PageCount, readPercent()))
        showAt(m_state.CurrentFile, page);
}

void Form1::showChapters()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    const BookReading reading = currentReading();
    const ChapterTable chapters = chaptersOf(reading);
    const qsizetype chosen =
        m_chapterDialog->ask(chapters, chapters.chapterAt(topOffset()), m_state.WordsPerPage,
                             conversionOf(reading));
    if (chosen >= 0)
        showChapter(chapters.offset(chosen));
}

void Form1::showChapter(qint64 offset)
{
    showAt(m_state.CurrentFile, pageOf(offset, m_state.WordsPerPage));
    scrollToPlace(offset);
}

void Form1::nextChapter()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    const ChapterTable chapters = chaptersOf(currentReading());
    const qint64 top = topOffset();
    const qsizetype at = chapters.chapterAt(top);
    const qsizetype next = !chapters.isEmpty() && chapters.offset(at) > top ? at : at + 1;
    if (next < chapters.size())
        showChapter(chapters.offset(next));
}

void Form1::previousChapter()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    const ChapterTable chapters = chaptersOf(currentReading());
    const qint64 top = topOffset();
    const qsizetype at = chapters.chapterAt(top);
    const qsizetype previous = !chapters.isEmpty() && chapters.offset(at) < top ? at : at - 1;
    if (previous >= 0)
        showChapter(chapters.offset(previous));
}

ChapterTable Form1::chaptersOf(const BookReading &reading) const
{
    return bookChapters(m_state.CurrentFile, encodingOf(reading));
}

void Form1::openFind()
{
    m_findDialog->showWithQuerySelected();
}

void Form1::findNextMatch()
{
    findMatch(SearchDirection::Forward);
}

void Form1::findPreviousMatch()
{
    findMatch(SearchDirection::Backward);
}

void Form1::findMatch(SearchDirection direction)
{
    const QString typed = m_findDialog->query();
    if (typed.isEmpty() || m_state.CurrentFile.isEmpty()) {
        openFind();
        return;
    }
    // The text is searched as the file holds it: the query as the reader sees the page is
    // converted back.
    const BookReading reading = currentReading();
    const QString query = convertScript(typed, inverseOf(conversionOf(reading)));
    // Going on from the last match while its page is still the one shown; otherwise from
    // the top of the current page.
    const LastMatch &last = m_lastMatch;
    const bool goingOn = last.found && last.file == m_state.CurrentFile && last.query == query &&
                         last.page == m_state.CurrentPage;
    qint64 from = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    if (goingOn)
        from = direction == SearchDirection::Forward ? last.start + last.length : last.start;
    // The book is searched beside the window, which goes on answering; showMatch shows what
    // is found.
    m_findDialog->showSearching();
    m_searchRunner->start(
        {m_state.CurrentFile, query, from, direction, m_state.WordsPerPage, encodingOf(reading)});
}

void Form1::showMatch(const SearchRequest &request, const SearchHit &hit)
{
    // Another book or page size since the search began: its offsets are of another text.
    if (request.file != m_state.CurrentFile || request.wordsPerPage != m_state.WordsPerPage) {
        m_findDialog->setStatus(QString());
        return;
    }
    m_lastMatch = {};
    if (!hit.found) {
        m_findDialog->setStatus(QStringLiteral("找不到“%1”").arg(m_findDialog->elidedQuery()));
        return;
    }
    if (!hit.wrapped)
        m_findDialog->setStatus(QString());
    else if (request.direction == SearchDirection::Forward)
        m_findDialog->setStatus(QStringLiteral("已查找到文末，从开头继续"));
    else
        m_findDialog->setStatus(QStringLiteral("已查找到开头，从文末继续"));
    showAt(request.file, hit.page);
    m_wb->selectText(hit.shownStart, hit.shownStart + hit.length);
    m_lastMatch = {true, request.file, request.query, hit.page, hit.start, hit.length};
}

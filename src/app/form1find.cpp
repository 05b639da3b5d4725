#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/form1.h"
#include "app/gotodialog.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"

#include <QEvent>
#include <QLabel>

// Going to a page, the chapter list and the search: commands beside the page turns that
// show their page through showAt like any other display.

namespace {

// Calls a function when the watched widget is double-clicked.
class DoubleClickWatch final : public QObject
{
public:
    DoubleClickWatch(QWidget *watched, std::function<void()> action)
        : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void Form1::buildFindDialogs()
{
    m_gotoDialog = new GotoDialog(this);
    m_chapterDialog = new ChapterDialog(this);
    m_findDialog = new FindDialog(this);
    connectGuarded(m_findDialog, &FindDialog::findRequested, this, &Form1::findMatch);
    new DoubleClickWatch(m_lPage, [this] { runLater(&Form1::gotoPage); });
}

void Form1::gotoPage()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    if (const qint32 page = m_gotoDialog->ask(m_state.CurrentPage, m_state.PageCount))
        showAt(m_state.CurrentFile, page);
}

void Form1::showChapters()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    const ChapterTable chapters = bookChapters(m_state.CurrentFile);
    const qint64 firstUnit = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    if (const qint32 page =
            m_chapterDialog->ask(chapters, chapters.chapterAt(firstUnit), m_state.WordsPerPage))
        showAt(m_state.CurrentFile, page);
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
    const QString query = m_findDialog->query();
    if (query.isEmpty() || m_state.CurrentFile.isEmpty()) {
        openFind();
        return;
    }
    // Going on from the last match while its page is still the one shown; otherwise from
    // the top of the current page.
    const LastMatch &last = m_lastMatch;
    const bool goingOn = last.found && last.file == m_state.CurrentFile && last.query == query &&
                         last.page == m_state.CurrentPage;
    qint64 from = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    if (goingOn)
        from = direction == SearchDirection::Forward ? last.start + last.length : last.start;
    const SearchHit hit =
        findText(m_state.CurrentFile, query, from, direction, m_state.WordsPerPage);
    m_lastMatch = {};
    if (!hit.found) {
        m_findDialog->setStatus(QStringLiteral("找不到“%1”").arg(m_findDialog->elidedQuery()));
        return;
    }
    if (!hit.wrapped)
        m_findDialog->setStatus(QString());
    else if (direction == SearchDirection::Forward)
        m_findDialog->setStatus(QStringLiteral("已查找到文末，从开头继续"));
    else
        m_findDialog->setStatus(QStringLiteral("已查找到开头，从文末继续"));
    const QString file = m_state.CurrentFile;
    showAt(file, hit.page);
    m_wb->selectText(hit.shownStart, hit.shownStart + hit.length);
    m_lastMatch = {true, file, query, hit.page, hit.start, hit.length};
}

#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/form1.h"
#include "app/gotodialog.h"
#include "pages/chapterlist.h"
#include "pages/pageengine.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

// Going to a page, the chapter list and the search: commands beside the page turns that
// show their page through CurrentPage and ShowPage like any other display.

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

void Form1::buildFindCommands()
{
    m_gotoDialog = new GotoDialog(this);
    m_chapterDialog = new ChapterDialog(this);
    m_findDialog = new FindDialog(
        this, [this](SearchDirection direction) { guarded([&] { findNext(direction); }); });
    m_popupMenu1->addSeparator();
    const auto entry = [this](const char *name, const QString &caption, auto handler) {
        QAction *action = m_popupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        // Menu commands run once the menu and the filter that opened it have returned.
        connect(
            action, &QAction::triggered, this, [this, handler] { runLater(handler); },
            Qt::QueuedConnection);
    };
    // The shortcut stands after a tab as text only: the filter takes the keys.
    entry("GotoPage", QStringLiteral("跳转到页(&G)...\tCtrl+G"), &Form1::gotoPage);
    entry("Chapters", QStringLiteral("章节目录(&T)...\tCtrl+T"), &Form1::showChapters);
    entry("Find", QStringLiteral("查找(&F)...\tCtrl+F"), &Form1::openFind);
    entry("FindNext", QStringLiteral("查找下一个(&N)\tF3"), &Form1::findNextMatch);
    entry("FindPrevious", QStringLiteral("查找上一个(&P)\tShift+F3"), &Form1::findPreviousMatch);
    new DoubleClickWatch(m_lPage, [this] { runLater(&Form1::gotoPage); });
}

void Form1::runLater(void (Form1::*command)())
{
    QTimer::singleShot(0, this, [this, command] { guarded([&] { (this->*command)(); }); });
}

bool Form1::takeFindKey(const FilterMessage &message)
{
    if (message.event->type() != QEvent::KeyPress || isSystemKey(message.event) ||
        !message.target || message.target->window() != this)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(message.event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    void (Form1::*command)() = nullptr;
    if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_G)
        command = &Form1::gotoPage;
    else if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_T)
        command = &Form1::showChapters;
    else if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_F)
        command = &Form1::openFind;
    else if (modifiers == Qt::NoModifier && key->key() == Qt::Key_F3)
        command = &Form1::findNextMatch;
    else if (modifiers == Qt::ShiftModifier && key->key() == Qt::Key_F3)
        command = &Form1::findPreviousMatch;
    if (!command)
        return false;
    runLater(command);
    return true;
}

void Form1::showFoundPage(qint32 page)
{
    m_state.CurrentPage = page;
    ShowPage(m_state.CurrentFile, page);
}

void Form1::gotoPage()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    if (const qint32 page = m_gotoDialog->ask(m_state.CurrentPage, m_state.PageCount))
        showFoundPage(page);
}

void Form1::showChapters()
{
    if (m_state.CurrentFile.isEmpty())
        return;
    const QList<Chapter> chapters = listChapters(m_state.CurrentFile, m_state.WordsPerPage);
    const qint64 firstUnit = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    if (const qint32 page = m_chapterDialog->ask(chapters, chapterAt(chapters, firstUnit)))
        showFoundPage(page);
}

void Form1::openFind()
{
    m_findDialog->showBar();
}

void Form1::findNextMatch()
{
    findNext(SearchDirection::Forward);
}

void Form1::findPreviousMatch()
{
    findNext(SearchDirection::Backward);
}

void Form1::findNext(SearchDirection direction)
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
        m_findDialog->setStatus(QStringLiteral("找不到“%1”").arg(query));
        return;
    }
    if (!hit.wrapped)
        m_findDialog->setStatus(QString());
    else if (direction == SearchDirection::Forward)
        m_findDialog->setStatus(QStringLiteral("已查找到文末，从开头继续"));
    else
        m_findDialog->setStatus(QStringLiteral("已查找到开头，从文末继续"));
    const QString file = m_state.CurrentFile;
    showFoundPage(hit.page);
    m_wb->selectText(hit.shownStart, hit.shownStart + hit.length);
    m_lastMatch = {true, file, query, hit.page, hit.start, hit.length};
}

#include "app/form1.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

// The context menu's commands and their keys, from one table.

namespace {

// An entry without a handler is a separator; its name, if any, is the separator's.
struct Command
{
    const char *name;
    QString caption;
    QKeySequence key;
    void (Form1::*run)();
};

const QList<Command> &commands()
{
    // Find Next and Find Previous keep F3 and Shift+F3: the platform's standard sequences for
    // them include Ctrl+G, which goes to a page.
    static const QList<Command> table = {
        {"N1", QStringLiteral("侧 边 栏(&L)"), {}, &Form1::N1Click},
        {"N2", QStringLiteral("打开文件(&O)"), {}, &Form1::N2Click},
        {"N3", QStringLiteral("系统设置(&S)"), {}, &Form1::N3Click},
        {"N4", QStringLiteral("关于Kavrin(&A)"), {}, &Form1::N4Click},
        {"N6", {}, {}, nullptr},
        {"N5", QStringLiteral("退出系统(&Q)"), {}, &Form1::N5Click},
        {"", {}, {}, nullptr},
        {"GotoPage", QStringLiteral("跳转到页(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         &Form1::gotoPage},
        {"Chapters", QStringLiteral("章节目录(&T)..."), QKeySequence(Qt::CTRL | Qt::Key_T),
         &Form1::showChapters},
        {"Find", QStringLiteral("查找(&F)..."), QKeySequence(QKeySequence::Find), &Form1::openFind},
        {"FindNext", QStringLiteral("查找下一个(&N)"), QKeySequence(Qt::Key_F3),
         &Form1::findNextMatch},
        {"FindPrevious", QStringLiteral("查找上一个(&P)"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
         &Form1::findPreviousMatch},
        {"NextChapter", QStringLiteral("下一章(&D)"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         &Form1::nextChapter},
        {"PreviousChapter", QStringLiteral("上一章(&U)"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
         &Form1::previousChapter},
        {"ReturnToPlace", QStringLiteral("回到上次读到的位置(&B)"),
         QKeySequence(Qt::CTRL | Qt::Key_Z), &Form1::returnToPlace},
        {"ZoomIn", QStringLiteral("放大字体(&I)"), QKeySequence(Qt::CTRL | Qt::Key_Equal),
         &Form1::zoomIn},
        {"ZoomOut", QStringLiteral("缩小字体(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
         &Form1::zoomOut},
        {"Night", QStringLiteral("夜间模式(&M)"), QKeySequence(Qt::Key_F9), &Form1::toggleNight},
        {"ReadAloud", QStringLiteral("朗读(&Y)"), QKeySequence(Qt::Key_F8), &Form1::readAloud},
    };
    return table;
}

// The key stands after a tab as text only: the filter takes the keys.
QString menuCaption(const Command &command)
{
    if (command.key.isEmpty())
        return command.caption;
    return command.caption + QLatin1Char('\t') + command.key.toString(QKeySequence::PortableText);
}

} // namespace

void Form1::buildPopupMenu()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const Command &command : commands()) {
        QAction *action = command.run ? m_popupMenu1->addAction(menuCaption(command))
                                      : m_popupMenu1->addSeparator();
        action->setObjectName(QLatin1String(command.name));
        if (command.run) {
            // Menu commands run once the menu and the filter that opened it have returned.
            connect(action, &QAction::triggered, this,
                    [this, run = command.run] { runLater(run); });
        }
    }
    buildReadingMenus();
    buildFindDialogs();
    buildRecentMenu();
}

void Form1::runLater(void (Form1::*command)())
{
    QTimer::singleShot(0, this, [this, command] { guarded([&] { (this->*command)(); }); });
}

bool Form1::takeCommandKey(const FilterMessage &message)
{
    const QKeyEvent *key = keyPressInWindow(message, this);
    if (!key)
        return false;
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const Command &command : commands()) {
        if (command.run && !command.key.isEmpty() && command.key == pressed) {
            runLater(command.run);
            return true;
        }
    }
    return false;
}

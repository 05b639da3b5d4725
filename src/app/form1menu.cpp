#include "app/form1.h"
#include "app/readerfeature.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QMenu>

// The context menu's commands and their keys, from one table: the window's own rows, then each
// feature's.

namespace {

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
    QList<Command> commands = {
        {"N1", QStringLiteral("侧 边 栏(&L)"), {}, [this] { N1Click(); }},
        {"N2", QStringLiteral("打开文件(&O)"), {}, [this] { N2Click(); }},
        {"N3", QStringLiteral("系统设置(&S)"), {}, [this] { N3Click(); }},
        {"N4", QStringLiteral("关于Kavrin(&A)"), {}, [this] { N4Click(); }},
        {"N6", {}, {}, {}},
        {"N5", QStringLiteral("退出系统(&Q)"), {}, [this] { N5Click(); }},
        {"", {}, {}, {}},
    };
    for (ReaderFeature *feature : std::as_const(m_features))
        commands += feature->commands();

    for (const Command &command : std::as_const(commands)) {
        QAction *action = command.run ? m_popupMenu1->addAction(menuCaption(command))
                                      : m_popupMenu1->addSeparator();
        action->setObjectName(QLatin1String(command.name));
        if (!command.run)
            continue;
        action->setData(QVariant::fromValue(command.key));
        // Menu commands run once the menu and the filter that opened it have returned.
        connect(action, &QAction::triggered, this,
                [this, run = command.run] { runGuardedLater(this, run); });
    }
    for (ReaderFeature *feature : std::as_const(m_features))
        feature->addMenus(m_popupMenu1);
}

bool Form1::takeCommandKey(const FilterMessage &message)
{
    const QKeyEvent *key = keyPressInWindow(message, this);
    if (!key)
        return false;
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QList<QAction *> actions = m_popupMenu1->actions();
    for (QAction *action : actions) {
        const QKeySequence commandKey = action->data().value<QKeySequence>();
        if (!commandKey.isEmpty() && commandKey == pressed) {
            action->trigger();
            return true;
        }
    }
    return false;
}

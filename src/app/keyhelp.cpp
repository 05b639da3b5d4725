/*
 * Lists keys in a two-column table inside a modal dialog. showKeys() empties the table, adds a row
 * for each entry of the context menu, then the fixed rows of otherKeys(), and runs the dialog.
 * Since the menu is read at each showing, the rows follow its present captions and keys.
 */
#include "app/keyhelp.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The keys the window's rules take without a command of their own.
const QList<std::pair<QString, QString>> &otherKeys()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const QList<std::pair<QString, QString>> keys = {
        {QStringLiteral("上一页 / 下一页"), QStringLiteral("← / →")},
        {QStringLiteral("向下滚动一屏，在页尾时翻到下一页"), QStringLiteral("空格、PageDown")},
        {QStringLiteral("向上滚动一屏，在页首时回到上一页的末尾"),
         QStringLiteral("Shift+空格、PageUp")},
        {QStringLiteral("滚动几行，在页尾、页首时翻页"), QStringLiteral("滚轮")},
        {QStringLiteral("开始缓慢自动滚动 / 停止"), QStringLiteral("双击页面 / 单击页面")},
        {QStringLiteral("放大字体"), QStringLiteral("Ctrl+Shift+=、Ctrl+小键盘 +、Ctrl+滚轮向上")},
        {QStringLiteral("缩小字体"), QStringLiteral("Ctrl+小键盘 -、Ctrl+滚轮向下")},
        {QStringLiteral("退出全屏"), QStringLiteral("Esc")},
        {QStringLiteral("停止朗读"), QStringLiteral("Esc、单击页面")},
        {QStringLiteral("右键菜单"), QStringLiteral("菜单键、Shift+F10、右键单击")},
    };
    return keys;
}

// A menu entry's caption without its access key and the key text after the tab.
std::pair<QString, QString> captionAndKey(const QAction *action)
{
    const QString text = action->text();
    const qsizetype tab = text.indexOf(u'\t');
    // "快捷键(&H)...", a tab and "F1" give the caption "快捷键" and the key "F1". With no tab the whole
    // text is the caption and the key is empty.
    QString caption = tab < 0 ? text : text.first(tab);
    // Takes out an ampersand with exactly one character in round brackets; other bracketed text
    // stays.
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    caption.remove(QStringLiteral("..."));
    return {caption.trimmed(), tab < 0 ? QString() : text.mid(tab + 1)};
}

void addRow(QTableWidget *table, const QString &command, const QString &key)
{
    // The row count before the insertion is the index of the new last row. The table owns the
    // items set into it.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(command));
    table->setItem(row, 1, new QTableWidgetItem(key));
}

} // namespace

KeyHelp::KeyHelp(const ReaderParts &parts)
    : ReaderFeature(parts), m_dialog(new QDialog(parts.window)),
      m_table(new QTableWidget(0, 2, m_dialog))
{
    m_dialog->setObjectName(QStringLiteral("KeyHelp"));
    m_dialog->setWindowTitle(QStringLiteral("快捷键"));
    m_dialog->resize(460, 560);
    m_table->setHorizontalHeaderLabels({QStringLiteral("命令"), QStringLiteral("按键")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The command column takes the width left over, while the key column is as wide as its
    // contents.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_table);
}

QList<Command> KeyHelp::commands()
{
    return {{"Keys", QStringLiteral("快捷键(&H)..."), QKeySequence(Qt::Key_F1),
             [this] { showKeys(); }}};
}

void KeyHelp::showKeys()
{
    // Drops the rows of the last showing; without this each showing would append the list once
    // more.
    m_table->setRowCount(0);
    const QList<QAction *> actions = m_parts.menu->actions();
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        // A submenu gets one marked row; its own entries are not walked.
        const auto [caption, key] = captionAndKey(action);
        addRow(m_table, action->menu() ? caption + QStringLiteral("（子菜单）") : caption, key);
    }
    for (const auto &[command, key] : otherKeys())
        addRow(m_table, command, key);
    // Row 0 is sure to exist, as otherKeys() is never empty.
    m_table->setCurrentCell(0, 0);
    m_dialog->exec();
}

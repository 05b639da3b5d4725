/*
 * Drives the reader by keyboard and checks three things a user without a mouse depends on: the F1
 * key table, the context menu, and the accessible names of the controls. The key table is compared
 * with the live popup menu, so a command added to the menu has to appear in the table too. Dialogs
 * and popups are handled by watchers set up before the key is sent, because they may run an event
 * loop of their own.
 */
#include "app/form2.h"
#include "app/keyhelp.h"
#include "readerfixture.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QAccessible>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

// The keys told from the command table, the context menu from the keyboard, and the names a
// screen reader reads.

using namespace Qt::StringLiterals;

class TestKeyHelp final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // 200 characters with no page size configured, so the book fits on one page.
        QVERIFY(m_reader->writeFile(u"novel.txt"_s, QString(200, u'字').toUtf8()));
        QVERIFY(m_reader->writeConfig({u"File="_s + m_reader->path(u"novel.txt"_s), u"Page=1"_s}));
    }
    void cleanup() { m_reader.reset(); }

    // F1 lists every command the context menu holds, with the key after its caption, and the
    // keys that are no command.
    void f1ListsEveryCommandWithItsKey()
    {
        Form1 &window = m_reader->start();
        // Separators are left out, so that entry n of this list lines up with row n of the table.
        QStringList menu;
        for (const QAction *action : window.popupMenu()->actions()) {
            if (!action->isSeparator())
                menu << action->text();
        }
        QList<std::pair<QString, QString>> rows;
        // Runs while the dialog is open, copies the cells out as plain strings and closes it; the
        // checks below then no longer need the table.
        const auto watch = whenModal<QDialog>([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), u"快捷键"_s);
            const QTableWidget *table = feature<KeyHelp>(window).table();
            for (int row = 0; row < table->rowCount(); ++row)
                rows.append({table->item(row, 0)->text(), table->item(row, 1)->text()});
            dialog->close();
        });
        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window.windowHandle(), Qt::Key_F1);
        QTRY_VERIFY(!rows.isEmpty());
        // A sample of fixed pairs. An empty second text stands for a command that has no key.
        for (const auto &row : {std::pair{u"跳转到页"_s, u"Ctrl+G"_s},
                                {u"添加书签"_s, u"Ctrl+D"_s},
                                {u"放大字体"_s, u"Ctrl+="_s},
                                {u"快捷键"_s, u"F1"_s},
                                {u"打开文件"_s, QString()},
                                {u"编码（子菜单）"_s, QString()},
                                {u"全屏"_s, u"F11"_s},
                                {u"退出全屏"_s, u"Esc"_s}})
            QVERIFY2(rows.contains(row), qPrintable(row.first));
        // The menu's entries in its order, then the keys that are no command.
        QCOMPARE(rows.size(), menu.size() + 10);
        // The key is what follows the tab in the menu text: a text of caption, tab and "Ctrl+G"
        // gives "Ctrl+G", and one without a tab gives an empty string, as the table shows it. The
        // 10 rows after these belong to no menu entry, so the count above changes with that list
        // of keys.
        for (qsizetype entry = 0; entry < menu.size(); ++entry)
            QCOMPARE(rows[entry].second, menu[entry].section(u'\t', 1));
    }

    void theMenuKeyOpensTheContextMenuFromThePage_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void theMenuKeyOpensTheContextMenuFromThePage()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Form1 &window = m_reader->start();
        bool shown = false;
        QTimer popupWatch;
        // Polls every 20 ms, also from inside a popup's own loop. Whatever popup is found gets
        // closed so that the test can go on, but it counts only if it is the reader's context
        // menu.
        connect(&popupWatch, &QTimer::timeout, this, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown = popup == window.popupMenu();
                popup->close();
            }
        });
        popupWatch.start(20);
        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(shown);
    }

    // Each row pairs an object name with the exact text expected, including the full-width colon
    // where the name comes from a field's label.
    void everyControlHasAnAccessibleName_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("the sidebar toggle") << u"ToolButton1"_s << u"侧边栏"_s;
        QTest::newRow("open") << u"ToolButton2"_s << u"打开文件"_s;
        QTest::newRow("settings") << u"ToolButton3"_s << u"系统设置"_s;
        QTest::newRow("about") << u"ToolButton6"_s << u"关于Txt小说阅读器"_s;
        QTest::newRow("exit") << u"ToolButton5"_s << u"退出系统"_s;
        QTest::newRow("the file list") << u"FileListBox1"_s << u"文件列表"_s;
        QTest::newRow("the next-page button") << u"bNext"_s << u"下一页"_s;
        QTest::newRow("the reading view") << u"wb"_s << u"阅读页面"_s;
        QTest::newRow("a settings field by its label") << u"Edit1"_s << u"每页显示字数："_s;
        QTest::newRow("a colour button") << u"Button2"_s << u"选择背景颜色"_s;
        QTest::newRow("the pace") << u"SpinBox1"_s << u"朗读速度："_s;
    }
    void everyControlHasAnAccessibleName()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        Form1 &window = m_reader->start();
        // The settings form is only searched for its fields, never confirmed, so both callbacks
        // are empty.
        Form2 settings(
            m_reader->appDir, [] {}, [] {}, &window);
        // The reader window is searched first and the settings form second, so a row need not say
        // where its control lives.
        QWidget *widget = window.findChild<QWidget *>(control);
        if (!widget)
            widget = settings.findChild<QWidget *>(control);
        QVERIFY(widget);
        // Qt keeps ownership of the interface; the test must not delete it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

private:
    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestKeyHelp)
#include "tst_keyhelp.moc"

/*
 * Checks the sidebar of Form1: the folder its two lists start in, opening a book by double-click
 * or Enter, entering a folder, hiding the sidebar and dragging its edge. Each run gets a books
 * folder with two text files and an inner folder, stored as the path to start in. Tests act on the
 * widgets or call the window's handlers, then compare the widgets, the session state and
 * Config.ini, which need not agree once a write has failed. What must outlast a restart is tested
 * by calling start() a second time on the same fixture. The private helpers find the lists by
 * object name and the rows by text or path.
 */
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/testmain.h"
#include "widgets/directorylist.h"
#include "widgets/maskedfilelist.h"

#include <QMouseEvent>
#include <QToolButton>

class TestForm1Sidebar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // The extension is in capitals while beta.txt has it in small letters; both must be
        // listed, so the file mask has to ignore case.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/Alpha.TXT"), "alpha"));
        // 30 characters at Words=10 reach to page 3, which holds characters 21 to 30. A test can
        // thus stand on a later page before it opens the file again.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/beta.txt"), QByteArray(30, 'b')));
        QVERIFY(m_reader->writeFile(QStringLiteral("books/inner/gamma.txt"), "gamma"));
        // No File entry is written, so a File value that a test finds later comes from what the
        // test did.
        QVERIFY(
            m_reader->writeConfig({QStringLiteral("Words=10"), QStringLiteral("Path=") + books()}));
    }
    void cleanup() { m_reader.reset(); }

    void theListsStartInTheStoredPath()
    {
        Form1 &window = m_reader->start();
        QCOMPARE(directories(window)->directory(), books());
        QCOMPARE(files(window)->directory(), books());
        // The two files directly in books. The inner folder is no entry of this list, and
        // gamma.txt inside it is not counted.
        QCOMPARE(files(window)->count(), 2);
    }

    void aStoredPathThatIsGoneLeavesTheListsWhereTheyStart()
    {
        // Overwrites the config from init() before the start, with a path that was never created.
        QVERIFY(m_reader->writeConfig(
            {QStringLiteral("Path=") + m_reader->path(QStringLiteral("gone"))}));
        Form1 &window = m_reader->start();
        // A new DirectoryList gives the expected folder, so the test holds wherever the program is
        // run from.
        QCOMPARE(directories(window)->directory(), DirectoryList().directory());
    }

    void aDoubleClickedFileOpensAtPageOne()
    {
        Form1 &window = m_reader->start();
        // Puts the same book on page 3 first. Without this, page 1 after the double-click could be
        // just the page it was on.
        window.ShowPage(m_reader->path(QStringLiteral("books/beta.txt")), 3);
        MaskedFileList *list = files(window);
        const int row = rowOf(list, QStringLiteral("beta.txt"));
        QVERIFY(row >= 0);
        // The row is made current as well as clicked, so the selected name is right when the
        // double-click is handled.
        list->setCurrentRow(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(row)).center());
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(m_reader->config(ConfigKeys::File), books() + QStringLiteral("/beta.txt"));
        QCOMPARE(m_reader->title(), books() + QStringLiteral("/beta.txt"));
    }

    void enterOpensTheSelectedFileAndKeepsTheFocus()
    {
        Form1 &window = m_reader->start();
        // Qt gives the keyboard focus only within the active window, so this must come before
        // setFocus(), or focusWidget() would not be the list.
        QApplication::setActiveWindow(&window);
        MaskedFileList *list = files(window);
        list->setFocus();
        list->setCurrentRow(rowOf(list, QStringLiteral("Alpha.TXT")));
        // The key is sent to the window, not to the list, and so takes the way of a real key press
        // through the focus widget.
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCOMPARE(m_reader->config(ConfigKeys::File), books() + QStringLiteral("/Alpha.TXT"));
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void withNoRowSelectedNothingOpens()
    {
        Form1 &window = m_reader->start();
        QApplication::setActiveWindow(&window);
        MaskedFileList *list = files(window);
        // Rereading leaves the list with no selected name, which the next line makes sure of
        // before the handlers are called.
        list->reread();
        QVERIFY(list->selectedName().isEmpty());
        const QByteArray stored = m_reader->readFile(QStringLiteral("Config.ini"));
        // The focus is put elsewhere first, so the last check shows that the handlers bring it to
        // the list even when there is nothing to open.
        window.findChild<QWidget *>(QStringLiteral("bNext"))->setFocus();
        window.FileListBox1DblClick();
        // Enter reaches this handler as the character '\r'.
        window.FileListBox1KeyPress(QLatin1Char('\r'));
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), stored);
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void aDoubleClickedDirectoryIsRecordedAndEntered()
    {
        Form1 &window = m_reader->start();
        DirectoryList *list = directories(window);
        const QString inner = books() + QStringLiteral("/inner");
        // One double-click has three results: the path is stored, the directory list enters it,
        // and the file list follows.
        doubleClickRow(list, inner);
        QCOMPARE(m_reader->config(ConfigKeys::Path), inner);
        QCOMPARE(list->directory(), inner);
        QCOMPARE(files(window)->directory(), inner);

        // The current row: recorded, and both lists stay.
        doubleClickRow(list, inner);
        QCOMPARE(m_reader->config(ConfigKeys::Path), inner);
        QCOMPARE(list->directory(), inner);
    }

    void theNextStartReturnsToTheDirectoryLastDoubleClicked()
    {
        {
            // The block keeps the first window's pointers from being used after the second
            // start().
            Form1 &window = m_reader->start();
            DirectoryList *list = directories(window);
            doubleClickRow(list, books() + QStringLiteral("/inner"));
            // Moving on without a double-click is not remembered.
            list->setDirectory(m_reader->appDir);
        }
        Form1 &again = m_reader->start();
        QCOMPARE(directories(again)->directory(), books() + QStringLiteral("/inner"));
    }

    void aDirectoryDoubleClickThatCannotBeRecordedStaysPut()
    {
        Form1 &window = m_reader->start();
        // Done after the start, so the window comes up normally and the double-click is the first
        // write to fail.
        makeConfigUnwritable();
        ErrorBoxWatcher boxes;
        DirectoryList *list = directories(window);
        doubleClickRow(list, books() + QStringLiteral("/inner"));
        // Retried, because the box may come up only after the click has returned.
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().startsWith(QLatin1String("Unable to write to ")));
        // The list must not enter a folder that could not be stored, or the screen and the next
        // start would disagree.
        QCOMPARE(list->directory(), books());
    }

    void togglingTwiceRestoresTheLayoutAndTheStoredValue()
    {
        Form1 &window = m_reader->start();
        auto *toolButton = window.findChild<QToolButton *>(QStringLiteral("ToolButton1"));
        QWidget *panel4 = window.findChild<QWidget *>(QStringLiteral("Panel4"));
        QWidget *area = window.findChild<QWidget *>(QStringLiteral("Panel2"));
        const QRect before = area->geometry();

        // The sidebar is hidden through one handler and shown again through another, N1Click(), so
        // both have to work on the same state.
        window.ToolButton1Click();
        QVERIFY(!window.session().state().SidebarShown);
        QVERIFY(!panel4->isVisible());
        QVERIFY(!toolButton->isChecked());
        // Widths are retried because Qt lays widgets out later, from the event loop; state,
        // visibility and the button are expected at once.
        QTRY_COMPARE(area->width(), window.width());
        QCOMPARE(m_reader->config(ConfigKeys::FileList), QStringLiteral("False"));

        window.N1Click();
        QVERIFY(window.session().state().SidebarShown);
        QVERIFY(panel4->isVisible());
        QVERIFY(toolButton->isChecked());
        QTRY_COMPARE(area->geometry(), before);
        QCOMPARE(m_reader->config(ConfigKeys::FileList), QStringLiteral("True"));
        // The sidebar must come back at the left edge, not on the other side of the splitter.
        QCOMPARE(panel4->x(), 0);
    }

    void aHiddenSidebarStaysHiddenAfterARestart()
    {
        // This window is used for a single call; the hidden state can reach the next one only
        // through Config.ini.
        m_reader->start().ToolButton1Click();
        Form1 &again = m_reader->start();
        QVERIFY(!again.session().state().SidebarShown);
        QVERIFY(!again.findChild<QWidget *>(QStringLiteral("Panel4"))->isVisible());
        QVERIFY(!again.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isChecked());
    }

    // The sidebar follows the pointer, snaps shut at 30 pixels and below, and always leaves
    // the reading area 30 pixels; the window keeps its size.
    void draggingTheSplitterResizesOnlyTheSidebar_data()
    {
        // Widths start from 169: 100 to the right gives 269, 100 to the left gives 69.
        QTest::addColumn<int>("dragBy");
        QTest::addColumn<int>("sidebarWidth");
        QTest::newRow("wider") << 100 << 269;
        QTest::newRow("narrower") << -100 << 69;
        QTest::newRow("to 31 pixels stays open") << -138 << 31;
        // 169 - 139 is 30, the widest that still shuts; one pixel less of drag leaves 31 and the
        // sidebar stays open.
        QTest::newRow("to 30 pixels snaps shut") << -139 << 0;
        QTest::newRow("past the left edge") << -400 << 0;
        // 169 + 2000 is far past the window, so the limit applies: 834 of window, less 5 between
        // the two panels, less the 30 kept for reading, is 799.
        QTest::newRow("past the right edge leaves 30 pixels") << 2000 << 834 - 5 - 30;
    }

    void draggingTheSplitterResizesOnlyTheSidebar()
    {
        QFETCH(int, dragBy);
        QFETCH(int, sidebarWidth);
        Form1 &window = m_reader->start();
        const QSize windowSize = window.size();
        QWidget *splitter = window.findChild<QWidget *>(QStringLiteral("Splitter1"));
        QWidget *sidebar = window.findChild<QWidget *>(QStringLiteral("Panel4"));
        QWidget *readingArea = window.findChild<QWidget *>(QStringLiteral("Panel2"));
        // The sums in the rows rest on this starting width; if the layout changes, this check
        // fails first.
        QCOMPARE(sidebar->width(), 169);
        const QPoint grip = splitter->rect().center();
        // Press, move and release form one drag. The move carries no button of its own but lists
        // the left one as held, as Qt's move events do, and its global position is worked out
        // before the splitter shifts.
        QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
        // Moves relative to where the press was, as the pointer goes.
        QMouseEvent move(QEvent::MouseMove, grip + QPoint(dragBy, 0),
                         splitter->mapToGlobal(grip + QPoint(dragBy, 0)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(dragBy, 0));
        QTRY_COMPARE(sidebar->width(), sidebarWidth);
        QCOMPARE(window.size(), windowSize);
        // What the sidebar gains the reading area loses: at 269 it is left with 834 - 5 - 269 =
        // 560.
        QTRY_COMPARE(readingArea->width(), 834 - 5 - sidebarWidth);
    }

    void aToggleThatCannotBeStoredKeepsTheOldState()
    {
        Form1 &window = m_reader->start();
        makeConfigUnwritable();
        // The handler lets the error out to its caller. The panel and the button have changed by
        // then and stay so, while the session state, which follows what is stored, still says
        // shown.
        QVERIFY_THROWS_EXCEPTION(AppError, window.ToolButton1Click());
        QVERIFY(window.session().state().SidebarShown);
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("Panel4"))->isVisible());
        QVERIFY(!window.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isChecked());
    }

private:
    // Has no slash at its end, so callers add "/inner" or "/beta.txt" themselves.
    QString books() const { return m_reader->path(QStringLiteral("books")); }
    static DirectoryList *directories(Form1 &window)
    {
        return window.findChild<DirectoryList *>(QStringLiteral("DirectoryListBox1"));
    }
    static MaskedFileList *files(Form1 &window)
    {
        return window.findChild<MaskedFileList *>(QStringLiteral("FileListBox1"));
    }
    // Trims the text before comparing, so padding around a name in the list does not matter. Gives
    // -1 when no row matches.
    static int rowOf(QListWidget *list, const QString &text)
    {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().trimmed() == text)
                return row;
        }
        return -1;
    }
    // Puts a folder where the file was, so that opening it for writing fails. The file must go
    // first, since mkpath() cannot make a folder over a file of that name.
    void makeConfigUnwritable() const
    {
        QFile::remove(m_reader->path(QStringLiteral("Config.ini")));
        QVERIFY(QDir().mkpath(m_reader->path(QStringLiteral("Config.ini"))));
    }
    // A row shows a name and not its path, so each row in turn is made current and asked for
    // selectedPath(). The search stops at the match and leaves that row current; if no row has the
    // path, the test fails with the path as its message.
    static void doubleClickRow(DirectoryList *list, const QString &path)
    {
        int found = -1;
        for (int row = 0; row < list->count() && found < 0; ++row) {
            list->setCurrentRow(row);
            if (list->selectedPath() == path)
                found = row;
        }
        QVERIFY2(found >= 0, qPrintable(path));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(found)).center());
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestForm1Sidebar)
#include "tst_form1sidebar.moc"

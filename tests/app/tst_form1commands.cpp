/*
 * Drives the reader's main window with synthetic keys, clicks and dialog input, then checks the
 * page number, the stored settings, the title and the keys that reached the web page. Before a
 * test runs, a fixture writes the text files and the configuration, starts the window and waits
 * for its page to be shown. Input mostly goes to the native window, so Qt's own routing by focus
 * or position is part of what is tested. Tests that open a modal dialog register a callback first,
 * because the call that opens the dialog returns only after it has closed. Checks that a key was
 * withheld from the page send an ordinary key afterwards and compare the recorded sequence.
 */
#include "app/form2.h"
#include "app/heldkeys.h"
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QByteArray lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text;
}

// Listens in the shown page for the keys the engine receives.
const char KeyProbe[] =
    "window.__keys=[];document.addEventListener('keydown',function(e){"
    "if(['Shift','Control','Alt','Meta'].indexOf(e.key)<0)window.__keys.push(e.key);"
    "},true);0";

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a _data
// table, so no page number, focus or setting carries over between cases.
class TestForm1Commands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The files and the configuration have to exist before start(), so that the window comes
        // up with them already in place.
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(QStringLiteral("About.txt"), lines(60)));
        // The three files in books are counted by later tests: the file list expects 3 rows, and
        // the open dialog expects 3 entries, or 4 once another text file is added.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/a.txt"), "a"));
        QVERIFY(m_reader->writeFile(QStringLiteral("books/b.txt"), "b"));
        QVERIFY(m_reader->writeFile(QStringLiteral("books/c.txt"), "c"));
        QVERIFY(m_reader->writeConfig(
            {QStringLiteral("Words=100"),
             QStringLiteral("Path=") + m_reader->path(QStringLiteral("books"))}));
        Form1 &window = m_reader->start();
        // Qt reports a focus widget only while the application has an active window, so the
        // focus-based tests depend on this activation having taken effect.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(window.session().state().CurrentPage, 1);
        // The page is written once the blank document has loaded; probes go into the page.
        QCOMPARE(waitForJs(window.wb()->viewWindow(),
                           QStringLiteral("!!document.querySelector('pre')"), true),
                 QVariant(true));
    }
    void cleanup() { m_reader.reset(); }

    // The rows cover the reading view, two lists, the drive selector and a button, widgets that
    // could otherwise use Left and Right themselves.
    void arrowsTurnPagesWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("reading view") << QStringLiteral("wb");
        QTest::newRow("file list") << QStringLiteral("FileListBox1");
        QTest::newRow("directory list") << QStringLiteral("DirectoryListBox1");
        QTest::newRow("drive selector") << QStringLiteral("DriveComboBox1");
        QTest::newRow("page button") << QStringLiteral("bPrevious");
    }
    void arrowsTurnPagesWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        focusOn(focus);
        QTest::keyClick(windowHandle(), Qt::Key_Right);
        // The session is compared straight after the key, without waiting, so a turn must be
        // complete by the time the key event has been handled. The sequence runs 1, 2, 3 and back
        // to 2, and the last page must also be the stored one.
        QCOMPARE(window().session().state().CurrentPage, 2);
        QTest::keyClick(windowHandle(), Qt::Key_Right);
        QCOMPARE(window().session().state().CurrentPage, 3);
        QTest::keyClick(windowHandle(), Qt::Key_Left);
        QCOMPARE(window().session().state().CurrentPage, 2);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("2"));
    }

    // Page 2 means the key turned the page, and page 1 means it was left alone. Ctrl and Shift do
    // not stop a turn, while Alt does.
    void modifiersOnTheArrows_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+Right turns") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
        QTest::newRow("Shift+Right turns") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2;
        QTest::newRow("Alt+Right passes") << Qt::KeyboardModifiers(Qt::AltModifier) << 1;
    }
    void modifiersOnTheArrows()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, page);
        focusOn(QStringLiteral("bNext"));
        QTest::keyClick(windowHandle(), Qt::Key_Right, modifiers);
        QCOMPARE(window().session().state().CurrentPage, page);
    }

    // Twelve presses are more than the text needs: five turns lead from page 1 to page 6, and the
    // remaining seven must leave it there.
    void heldRightTurnsAPageForEveryRepeatUntilTheLast()
    {
        focusOn(QStringLiteral("bNext"));
        QWidget *focus = QApplication::focusWidget();
        // Each repeat is made once the turn before it has ended, as on a fast machine.
        for (int repeat = 0; repeat < 12; ++repeat) {
            // The last argument is the auto-repeat flag: the first press is a fresh one and the
            // eleven after it are repeats, with no release in between.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat > 0);
            // A hand-made event carries no time of its own, so it is stamped from the HeldKeys
            // clock at the moment it is sent.
            press.setTimestamp(quint64(HeldKeys::steadyNow()));
            // Marks the event as coming from the window system. Events built by an application are
            // not spontaneous by default, and notify() below hands this one directly to the
            // focused widget.
            QSpontaneKeyEvent::setSpontaneous(&press);
            qApp->notify(focus, &press);
        }
        QCOMPARE(window().session().state().PageCount, 6);
        QCOMPARE(window().session().state().CurrentPage, 6);
    }

    // Only Left and Right belong to page turning. Down and Up must move the current row from 0 to
    // 1 and back while the page stays at 1.
    void upAndDownStillReachTheLists()
    {
        auto *files = window().findChild<QListWidget *>(QStringLiteral("FileListBox1"));
        QCOMPARE(files->count(), 3);
        focusOn(QStringLiteral("FileListBox1"));
        files->setCurrentRow(0);
        QTest::keyClick(windowHandle(), Qt::Key_Down);
        QCOMPARE(files->currentRow(), 1);
        QTest::keyClick(windowHandle(), Qt::Key_Up);
        QCOMPARE(files->currentRow(), 0);
        QCOMPARE(window().session().state().CurrentPage, 1);
    }

    void refreshAndNewWindowKeysNeverReachTheEngine()
    {
        QWidget *view = window().wb()->viewWindow();
        reachTheEngine();
        // A key that got through would show up between the two letters, as in "x,F5,y", and a
        // reload would discard the recorded keys altogether. Either way the comparison with "x,y"
        // fails.
        QTest::keyClick(windowHandle(), Qt::Key_F5);
        QTest::keyClick(windowHandle(), Qt::Key_F5, Qt::ShiftModifier);
        QTest::keyClick(windowHandle(), Qt::Key_F5, Qt::ControlModifier);
        QTest::keyClick(windowHandle(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        // Y goes last because keys are delivered in order: once it has been recorded, any earlier
        // key would have been recorded too.
        QTest::keyClick(windowHandle(), Qt::Key_Y);
        QCOMPARE(waitForJs(view, QStringLiteral("window.__keys.join(',')"), QStringLiteral("x,y")),
                 QVariant(QStringLiteral("x,y")));
        QCOMPARE(window().session().state().CurrentPage, 1);
        // Arrows are the reader's alone. On page 1 Left turns nothing, so the probe's page stays
        // and would record it; a key after it shows that everything before it has arrived.
        evalJs(view, QStringLiteral("window.__keys=[];0"));
        QTest::keyClick(windowHandle(), Qt::Key_Left);
        QTest::keyClick(windowHandle(), Qt::Key_Y);
        QCOMPARE(waitForJs(view, QStringLiteral("window.__keys.join(',')"), QStringLiteral("y")),
                 QVariant(QStringLiteral("y")));
        QCOMPARE(window().session().state().CurrentPage, 1);
        // Confirms that arrows still work with the focus in the page: the Left above had no effect
        // because page 1 has nothing before it.
        QTest::keyClick(windowHandle(), Qt::Key_Right);
        QCOMPARE(window().session().state().CurrentPage, 2);
    }

    void aRightClickInTheReadingViewShowsTheProgramsMenu()
    {
        QWidget *view = window().wb()->viewWindow();
        QWidget *popupSeen = nullptr;
        // The watcher is installed before the click so that it is ready when the menu appears. It
        // closes the menu at once and keeps only the pointer, which is compared afterwards.
        const auto watch = whenPopup<QWidget>([&](QWidget *shown) {
            popupSeen = shown;
            shown->close();
        });
        // The click is sent to the native window, so the point has to be in the window's
        // coordinates and not in the view's.
        const QPoint inView = view->mapTo(&window(), view->rect().center());
        QTest::mouseClick(windowHandle(), Qt::RightButton, {}, inView);
        QTRY_VERIFY(popupSeen);
        QCOMPARE(popupSeen, window().popupMenu());
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void aRightClickOnTheWindowsOwnAreasShowsTheSameMenu()
    {
        QWidget *bar = window().findChild<QWidget *>(QStringLiteral("Panel5"));
        const QPoint onBar = bar->mapTo(&window(), QPoint(400, 15));
        QTest::mouseClick(windowHandle(), Qt::RightButton, {}, onBar);
        QTRY_COMPARE(QApplication::activePopupWidget(), window().popupMenu());
        window().popupMenu()->close();
    }

    void aRightClickOnTheSidebarShowsTheMenuAndSelectsNothing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("the drive selector") << u"DriveComboBox1"_s;
        QTest::newRow("the directory list") << u"DirectoryListBox1"_s;
        QTest::newRow("the file list") << u"FileListBox1"_s;
    }

    void aRightClickOnTheSidebarShowsTheMenuAndSelectsNothing()
    {
        QFETCH(QString, control);
        auto *widget = window().findChild<QWidget *>(control);
        QVERIFY(widget);
        // The drive selector is not a QListWidget, so list is null for that row. The click then
        // goes to the widget itself at (10, 5), and the selection checks are skipped.
        auto *list = qobject_cast<QListWidget *>(widget);
        // Item rectangles are given in viewport coordinates, so for a list the point must be
        // mapped from the viewport and not from the list's outer frame.
        QWidget *target = list ? list->viewport() : widget;
        QListWidgetItem *unselected = nullptr;
        // Finds the first row that is not selected. Clicking a row that was already selected could
        // not show whether the right click changes the selection.
        for (int row = 0; list && row < list->count() && !unselected; ++row) {
            if (!list->item(row)->isSelected())
                unselected = list->item(row);
        }
        // A list without an unselected row fails here, since the final check would have no item to
        // look at.
        QVERIFY(!list || unselected);
        const QPoint at = unselected ? list->visualItemRect(unselected).center() : QPoint(10, 5);
        QTest::mouseClick(windowHandle(), Qt::RightButton, {}, target->mapTo(&window(), at));
        QTRY_COMPARE(QApplication::activePopupWidget(), window().popupMenu());
        window().popupMenu()->close();
        if (list)
            QVERIFY(!unselected->isSelected());
    }

    void theMenusSidebarEntryTogglesLikeTheToolButton()
    {
        auto *toolButton = window().findChild<QToolButton *>(QStringLiteral("ToolButton1"));
        QAction *n1 = window().popupMenu()->findChild<QAction *>(QStringLiteral("N1"));
        QVERIFY(n1);
        QVERIFY(!n1->isCheckable());
        // The first trigger hides the sidebar and stores "False"; the tool button then shows it
        // again and stores "True". Going through both controls shows that they act on the same
        // state.
        n1->trigger();
        QTRY_VERIFY(!window().session().state().SidebarShown);
        QCOMPARE(m_reader->config(ConfigKeys::FileList), QStringLiteral("False"));
        QTest::mouseClick(toolButton, Qt::LeftButton);
        QVERIFY(window().session().state().SidebarShown);
        QVERIFY(toolButton->isChecked());
        QCOMPARE(m_reader->config(ConfigKeys::FileList), QStringLiteral("True"));
    }

    void theTopButtonsTurnPagesToo()
    {
        QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("Button4")),
                          Qt::LeftButton);
        QCOMPARE(window().session().state().CurrentPage, 2);
        QTest::mouseClick(window().findChild<QPushButton *>(QStringLiteral("Button3")),
                          Qt::LeftButton);
        QCOMPARE(window().session().state().CurrentPage, 1);
    }

    // The test starts from page 2, so a forward button ends on 3 and a backward one on 1. From
    // page 1 a backward press would look the same as no press.
    void enterOnAFocusedPageButtonPressesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("bNext") << QStringLiteral("bNext") << 3;
        QTest::newRow("bPrevious") << QStringLiteral("bPrevious") << 1;
        QTest::newRow("Button4") << QStringLiteral("Button4") << 3;
        QTest::newRow("Button3") << QStringLiteral("Button3") << 1;
    }
    void enterOnAFocusedPageButtonPressesIt()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        window().bNextClick();
        focusOn(button);
        QTest::keyClick(windowHandle(), Qt::Key_Return);
        QCOMPARE(window().session().state().CurrentPage, page);
        // Pressing the button must not move the focus, so that Enter can be used again for the
        // next turn.
        QCOMPARE(QApplication::focusWidget()->objectName(), button);
    }

    void aCancelledOpenDialogChangesNothing()
    {
        // Leaving page 1 first makes an unwanted reset to page 1 visible.
        window().bNextClick();
        // The whole file is kept and compared byte by byte, so a change to any setting is noticed,
        // not just one to the file or page.
        const QByteArray stored = m_reader->readFile(QStringLiteral("Config.ini"));
        const auto watch = whenModal<QFileDialog>(
            [](QFileDialog *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        window().ToolButton2Click();
        QCOMPARE(window().session().state().CurrentPage, 2);
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), stored);
    }

    // A missing file is still stored as the chosen path with page 1, but the title then shows
    // About.txt. For an existing file the title is its full path.
    void theOpenDialogOpensATypedNameAtPageOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing file, lower-case extension")
            << QStringLiteral("books/b.txt") << true;
        QTest::newRow("a name that does not exist") << QStringLiteral("books/none.txt") << false;
    }
    void theOpenDialogOpensATypedNameAtPageOne()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        window().bNextClick();
        const QString full = m_reader->path(name);
        bool filterMatchesAnyCase = false;
        const auto watch = whenModal<QFileDialog>([&](QFileDialog *) {
            QFileDialog *dialog = window().openDialog();
            // This compares the filter text only; that the filter really lists both cases is
            // checked in theOpenDialogListsTextFilesWhateverTheirCase. The result is kept in a
            // variable and verified after the dialog has closed.
            filterMatchesAnyCase = dialog->nameFilters() == QStringList{QStringLiteral("*.TXT")};
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(edit);
            edit->setText(full);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        window().ToolButton2Click();
        QVERIFY(filterMatchesAnyCase);
        QCOMPARE(window().session().state().CurrentPage, 1);
        QCOMPARE(m_reader->config(ConfigKeys::File), full);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("1"));
        QCOMPARE(m_reader->title(), exists ? full : m_reader->path(QStringLiteral("About.txt")));
    }

    void typingANameLeavesNoSuggestionsBehind()
    {
        // A QPointer turns null if the popup is destroyed, so the later check can tell a hidden
        // popup from a deleted one without touching freed memory.
        QPointer<QWidget> suggestions;
        const auto watch = whenModal<QFileDialog>([&](QFileDialog *dialog) {
            // The bare name "b.txt" is typed below, and it resolves against this folder to
            // books/b.txt.
            dialog->setDirectory(m_reader->path(QStringLiteral("books")));
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(edit && edit->completer());
            // The folder is read in the background; names are suggested once it is in.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
            QTest::keyClick(edit, 'b');
            QTRY_VERIFY(edit->completer()->popup()->isVisible());
            suggestions = edit->completer()->popup();
            QTest::keyClicks(edit, QStringLiteral(".txt"));
            // While the suggestions are open they are the active popup and receive the keyboard,
            // so Return is sent there as it would be for a user.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        });
        window().ToolButton2Click();
        QCOMPARE(m_reader->config(ConfigKeys::File), m_reader->path(QStringLiteral("books/b.txt")));
        QVERIFY(suggestions);
        // Lets events still queued after the dialog closed take effect, so a popup shown late
        // would be caught by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!suggestions->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
    }

    void theOpenDialogListsTextFilesWhateverTheirCase()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("books/UPPER.TXT"), "u"));
        // This file must be filtered out. With it the folder holds five files, but only the four
        // text files may be listed.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/notes.md"), "n"));
        QStringList listed;
        const auto watch = whenModal<QFileDialog>([&](QFileDialog *) {
            QFileDialog *dialog = window().openDialog();
            dialog->setDirectory(m_reader->path(QStringLiteral("books")));
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            // The folder is read in the background; wait until its four text files are in.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 4);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            // Rejecting closes the dialog without choosing a file; the names have already been
            // collected.
            dialog->reject();
        });
        window().ToolButton2Click();
        listed.sort();
        // The default sort is case-sensitive and puts capitals before small letters, so UPPER.TXT
        // comes first.
        QCOMPARE(listed, (QStringList{QStringLiteral("UPPER.TXT"), QStringLiteral("a.txt"),
                                      QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    }

    void aFailingPageTurnFromAnArrowIsReportedAndTheKeyDropped()
    {
        QWidget *view = window().wb()->viewWindow();
        reachTheEngine();
        // A folder with the same name takes the place of the settings file, so storing the new
        // page number must fail, whatever permissions the user running the test has.
        QFile::remove(m_reader->path(QStringLiteral("Config.ini")));
        QVERIFY(QDir().mkpath(m_reader->path(QStringLiteral("Config.ini"))));
        ErrorBoxWatcher boxes;
        QTest::keyClick(windowHandle(), Qt::Key_Right);
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral("Unable to write to ") +
                                 m_reader->path(QStringLiteral("Config.ini")) + QLatin1Char('.')});
        // The focus is put back in the page before the next key, since the error box may have
        // taken it.
        focusOn(QStringLiteral("wb"));
        QTest::keyClick(windowHandle(), Qt::Key_Y);
        // The x recorded earlier is still there, so the page was not replaced, and no arrow stands
        // between x and y, so the failed key was not passed on to the engine.
        QCOMPARE(waitForJs(view, QStringLiteral("window.__keys.join(',')"), QStringLiteral("x,y")),
                 QVariant(QStringLiteral("x,y")));
    }

    void arrowsInTheSettingsDialogTurnTheReadersPage()
    {
        // The dialog gets the window's own FormCreate and RefreshPage as callbacks, and the window
        // as its parent.
        Form2 form2(
            m_reader->appDir, [this] { window().FormCreate(); }, [this] { window().RefreshPage(); },
            &window());
        int pageAfterRight = 0;
        int pageAfterLeft = 0;
        int caret = -1;
        QString text;
        // exec() blocks until the dialog closes, so the keys are sent from this callback and the
        // results are copied out for comparison afterwards.
        const auto watch = whenModal<Form2>([&](Form2 *) {
            auto *edit = form2.findChild<QLineEdit *>(QStringLiteral("Edit1"));
            edit->setFocus();
            // Position 1 lies inside "100", so the caret has room to move both ways if the edit
            // field were to take the arrows.
            edit->setCursorPosition(1);
            // The key goes to the dialog's native window, yet it is the reader behind it that must
            // turn from page 1 to 2, and back on Left.
            QTest::keyClick(form2.windowHandle(), Qt::Key_Right);
            pageAfterRight = window().session().state().CurrentPage;
            QTest::keyClick(form2.windowHandle(), Qt::Key_Left);
            pageAfterLeft = window().session().state().CurrentPage;
            caret = edit->cursorPosition();
            text = edit->text();
            form2.close();
        });
        form2.exec();
        QCOMPARE(pageAfterRight, 2);
        QCOMPARE(pageAfterLeft, 1);
        QCOMPARE(caret, 1);
        QCOMPARE(text, QStringLiteral("100"));
    }

private:
    // Valid only between init() and cleanup(), because the window is reached through the fixture.
    Form1 &window() const { return m_reader->window(); }
    // Input sent to this handle is routed by Qt to the focused widget or to the widget under the
    // point, as real input is. Sending it directly to a widget would skip that step.
    QWindow *windowHandle() const { return window().windowHandle(); }

    void focusOn(const QString &name)
    {
        // The web view hands its focus to an inner widget, so the proxy is the one to focus and to
        // compare with focusWidget(). Other names are looked up as object names.
        QWidget *widget = name == QLatin1String("wb") ? window().wb()->viewWindow()->focusProxy()
                                                      : window().findChild<QWidget *>(name);
        QVERIFY(widget);
        QApplication::setActiveWindow(&window());
        widget->setFocus();
        // Focus may change only after events have been processed, so this waits instead of
        // comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

    // Focuses the reading view and installs a key probe in its page; "x" proves keys arrive.
    void reachTheEngine()
    {
        // The order matters: focus, a visible page, the probe, then the key. The x stays in the
        // array, which is why callers later expect "x,y" unless they clear it.
        focusOn(QStringLiteral("wb"));
        QWidget *view = window().wb()->viewWindow();
        QCOMPARE(
            waitForJs(view, QStringLiteral("document.visibilityState"), QStringLiteral("visible")),
            QVariant(QStringLiteral("visible")));
        evalJs(view, QString::fromLatin1(KeyProbe));
        QTest::keyClick(windowHandle(), Qt::Key_X);
        QCOMPARE(waitForJs(view, QStringLiteral("window.__keys.join(',')"), QStringLiteral("x")),
                 QVariant(QStringLiteral("x")));
    }

    // Owns the fixture through which the window is reached. It is created anew in init() and
    // released in cleanup().
    std::unique_ptr<ReaderFixture> m_reader;
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
KAVRIN_TEST_MAIN(TestForm1Commands)
#include "tst_form1commands.moc"

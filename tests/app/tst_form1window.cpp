/*
 * Checks where the window opens, what it stores when it closes, and how F11 and Esc switch full
 * screen. Placement tests move or maximise the window, close it, and read back the [Window]
 * section of Config.ini, or write that section themselves and start again. Key tests put the focus
 * on a chosen widget and send keys to the window, so that they pass through the same filters as
 * typed ones. Geometry is mostly waited for with QTRY, since the window system may apply a change
 * later than the call that asks for it.
 */
#include "app/finddialog.h"
#include "app/finding.h"
#include "readerfixture.h"
#include "settings/windowsettings.h"
#include "support/errorboxes.h"
#include "support/testmain.h"

#include <QLineEdit>
#include <QScreen>

namespace {

// Differs from the 834 by 533 of a first start in both place and size, and fits a screen of 1280
// by 1024: its edges end at 1160 and 850.
const QRect Moved(60, 50, 1100, 800);

// Listens in the shown page for the keys the engine receives.
const char KeyProbe[] = "window.__keys=[];document.addEventListener('keydown',function(e){"
                        "window.__keys.push(e.key);},true);0";

} // namespace

class TestForm1Window final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stores no window place, so the first start() of a test uses the default one.
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(QStringLiteral("About.txt"), "About this reader.\n"));
    }
    void cleanup() { m_reader.reset(); }

    // A window left maximised or in full screen returns maximised or not as it was before,
    // and un-maximised takes the size it had.
    void theWindowComesBackAsItWasLeft_data()
    {
        // All four pairs of the two states, because full screen must not hide which state lay
        // under it.
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("moved and resized") << false << false;
        QTest::newRow("maximised") << true << false;
        QTest::newRow("full screen from the normal state") << false << true;
        QTest::newRow("full screen from maximised") << true << true;
    }
    void theWindowComesBackAsItWasLeft()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, fullScreen);
        // A pointer, because it is set to the second window after the restart.
        Form1 *window = &m_reader->start();
        // Moved first, while the window is in its normal state, so that this is the geometry to go
        // back to from the other two.
        window->setGeometry(Moved);
        QTRY_COMPARE(window->geometry(), Moved);
        if (maximised) {
            window->showMaximized();
            QTRY_COMPARE(window->geometry(), maximisedArea());
        }
        if (fullScreen) {
            // F11 is tried from a plain button here; other places for the focus have a test of
            // their own below.
            m_reader->focusOn(QStringLiteral("bNext"));
            QTest::keyClick(window->windowHandle(), Qt::Key_F11);
            QTRY_COMPARE(window->geometry(), window->screen()->geometry());
        }
        QVERIFY(window->close());
        // The numbers are those of the normal state even when the window closes maximised or in
        // full screen, and the flag tells only whether it was maximised. Full screen from
        // maximised thus stores 60, 50, 1100, 800 and True.
        QCOMPARE(windowSection(),
                 (QStringList{"60", "50", "1100", "800", maximised ? "True" : "False"}));

        window = &m_reader->start();
        QTRY_COMPARE(window->isMaximized(), maximised);
        // Full screen is not carried over a restart, whichever state it was entered from.
        QVERIFY(!window->isFullScreen());
        QCOMPARE(window->normalGeometry(), Moved);
        if (maximised) {
            QCOMPARE(window->geometry(), maximisedArea());
            // Leaving the maximised state must lead back to the stored place, so that one has to
            // be set before the window is maximised.
            window->showNormal();
        }
        QTRY_COMPARE(window->geometry(), Moved);
    }

    // A place off the screen comes back on it, its size kept where the screen holds it, and
    // maximised as it was left.
    void aPlaceOffTheScreenComesBackOnIt_data()
    {
        // The expected places assume a usable screen area of 1280 by 1024 that begins at 0, 0.
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QRect>("restored");
        // Moved left until the right edge fits: 1280 - 1100 = 180. The top and the size stay.
        QTest::newRow("on a screen that is gone")
            << QRect(1400, 100, 1100, 800) << QRect(180, 100, 1100, 800);
        // The width is cut from 1400 to 1280. The height fits, since 40 + 900 is 940, and is kept.
        QTest::newRow("larger than the screen")
            << QRect(0, 40, 1400, 900) << QRect(0, 40, 1280, 900);
        // Moved up until the bottom edge fits: 1024 - 800 = 224.
        QTest::newRow("partly off the bottom")
            << QRect(60, 400, 1100, 800) << QRect(60, 224, 1100, 800);
    }
    void aPlaceOffTheScreenComesBackOnIt()
    {
        QFETCH(QRect, kept);
        QFETCH(QRect, restored);
        // Makes the reader write its Config.ini. The window is not closed, so no [Window] section
        // is there yet and the one added below is the first.
        m_reader->start();
        QVERIFY(m_reader->writeFile(
            QStringLiteral("Config.ini"),
            m_reader->readFile(QStringLiteral("Config.ini")) +
                QStringLiteral("[Window]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n"
                               "Maximized=True\n")
                    .arg(kept.x())
                    .arg(kept.y())
                    .arg(kept.width())
                    .arg(kept.height())
                    .toUtf8()));
        Form1 &window = m_reader->start();
        QTRY_VERIFY(window.isMaximized());
        // Checked while the window is still maximised: the corrected place must already be waiting
        // beneath.
        QCOMPARE(window.normalGeometry(), restored);
        window.showNormal();
        QTRY_COMPARE(window.geometry().size(), restored.size());
    }

    // A place that does not read gets the first start's: 834 by 533, centred, not maximised.
    void aWrongPlaceGivesTheFirstPlacement_data()
    {
        // One bad entry out of five is enough to drop the whole place; the good ones are not used
        // on their own.
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("an entry missing")
            << QStringList{"Left=60", "Top=50", "Width=1100", "Maximized=False"};
        QTest::newRow("a height that is no number")
            << QStringList{"Left=60", "Top=50", "Width=1100", "Height=high", "Maximized=False"};
    }
    void aWrongPlaceGivesTheFirstPlacement()
    {
        QFETCH(QStringList, entries);
        // The first start's own geometry is the reference, so the centre need not be worked out
        // here; only the size is fixed.
        const QRect first = m_reader->start().geometry();
        QCOMPARE(first.size(), QSize(834, 533));
        QVERIFY(m_reader->writeFile(QStringLiteral("Config.ini"),
                                    m_reader->readFile(QStringLiteral("Config.ini")) +
                                        "[Window]\n" + entries.join(u'\n').toUtf8() + '\n'));

        const Form1 &window = m_reader->start();
        QVERIFY(!window.isMaximized());
        QTRY_COMPARE(window.geometry(), first);
    }

    // The window's place is kept once the window is gone, never by the rest of its life.
    void onlyTheCloseStoresThePlace()
    {
        Form1 &window = m_reader->start();
        window.setGeometry(Moved);
        QTRY_COMPARE(window.geometry(), Moved);
        // Moving and resizing have written nothing so far: all five keys are still absent.
        QCOMPARE(windowSection(), QStringList(5, QStringLiteral("<absent>")));
        const QByteArray config = m_reader->readFile(QStringLiteral("Config.ini"));
        QVERIFY(window.close());
        // Compared byte for byte, so the close must add the section at the end and leave what
        // stood before it untouched.
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")),
                 config + "[Window]\nLeft=60\nTop=50\nWidth=1100\nHeight=800\nMaximized=False\n");
    }

    // The user is leaving: nothing is said, and the file stays whole.
    void aCloseThatCannotWriteLeavesConfigIniAsItWas()
    {
        Form1 &window = m_reader->start();
        window.setGeometry(Moved);
        QTRY_COMPARE(window.geometry(), Moved);
        // A folder where the lock file must go.
        QVERIFY(QDir().mkdir(m_reader->path(QStringLiteral("Config.ini.lock"))));
        const QByteArray config = m_reader->readFile(QStringLiteral("Config.ini"));
        ErrorBoxWatcher boxes;
        // The close must succeed although the write cannot; a refusal would keep the user in the
        // window.
        QVERIFY(window.close());
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), config);
        QCOMPARE(boxes.texts(), QStringList());
    }

    void f11EntersFullScreenAndEscOrF11LeavesIt_data()
    {
        // The focus differs by row because keys take another way through the web view than through
        // ordinary widgets.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("leavingKey");
        QTest::newRow("Esc in the reading view") << QStringLiteral("wb") << int(Qt::Key_Escape);
        QTest::newRow("F11 in the reading view") << QStringLiteral("wb") << int(Qt::Key_F11);
        QTest::newRow("Esc on a page button") << QStringLiteral("bNext") << int(Qt::Key_Escape);
        QTest::newRow("F11 in the file list") << QStringLiteral("FileListBox1") << int(Qt::Key_F11);
    }
    void f11EntersFullScreenAndEscOrF11LeavesIt()
    {
        QFETCH(QString, focus);
        QFETCH(int, leavingKey);
        Form1 &window = m_reader->start();
        // A copy taken before F11, since leaving full screen must restore exactly this geometry.
        const QRect normal = window.geometry();
        m_reader->focusOn(focus);
        QTest::keyClick(window.windowHandle(), Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        // Full screen covers the whole screen, not just the part that maximisedArea() starts from.
        QTRY_COMPARE(window.geometry(), window.screen()->geometry());
        QTest::keyClick(window.windowHandle(), Qt::Key(leavingKey));
        QTRY_VERIFY(!window.isFullScreen());
        QTRY_COMPARE(window.geometry(), normal);
    }

    void f11WithAModifierPasses_data()
    {
        // One row for each modifier; held with F11, it must keep the window as it is.
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Alt+F11") << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("Ctrl+F11") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Shift+F11") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void f11WithAModifierPasses()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Form1 &window = m_reader->start();
        m_reader->focusOn(QStringLiteral("bNext"));
        QTest::keyClick(window.windowHandle(), Qt::Key_F11, modifiers);
        QVERIFY(!window.isFullScreen());
        // The plain key follows as a control. It takes effect without a wait, which shows that
        // keys do arrive and that the check before it did not merely come too early.
        QTest::keyClick(window.windowHandle(), Qt::Key_F11);
        QVERIFY(window.isFullScreen());
    }

    // F11 is the reader's alone; Esc is the reader's only while it leaves full screen.
    void theEngineSeesEscOnlyOutsideFullScreen()
    {
        Form1 &window = m_reader->start();
        QWidget *view = window.wb()->viewWindow();
        // The probe lives in the page's own window object and would be lost with a new document,
        // so the page must have loaded before it is installed.
        QCOMPARE(waitForJs(view, QStringLiteral("!!document.querySelector('pre')"), true),
                 QVariant(true));
        // The probe listens in the capture phase, ahead of handlers deeper in the page. Its
        // closing 0 gives the script a plain number as its result.
        evalJs(view, QString::fromLatin1(KeyProbe));
        m_reader->focusOn(QStringLiteral("wb"));
        QTest::keyClick(window.windowHandle(), Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        // This Esc leaves full screen and must not reach the page; the next one, sent in the
        // normal state, must.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!window.isFullScreen());
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        // The x comes last and marks the end: once the page has it, the keys sent earlier have
        // been dealt with. Of the five keys sent, "Escape,x" is what may remain.
        QTest::keyClick(window.windowHandle(), Qt::Key_X);
        QCOMPARE(
            waitForJs(view, QStringLiteral("window.__keys.join(',')"), QStringLiteral("Escape,x")),
            QVariant(QStringLiteral("Escape,x")));
        QVERIFY(!window.isFullScreen());
    }

    // Esc that goes to another window does there what it always did.
    void escInTheFindWindowClosesItAndKeepsFullScreen()
    {
        Form1 &window = m_reader->start();
        m_reader->focusOn(QStringLiteral("bNext"));
        QTest::keyClick(window.windowHandle(), Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        FindDialog *find = feature<Finding>(window).findDialog();
        // The pointer is tested before it is used, so a dialog that was not made fails the check
        // and does not crash the test.
        QTRY_VERIFY(find && find->isVisible());
        QTRY_VERIFY(find->queryField()->hasFocus());
        // Sent to the query field inside the dialog, so the main window's rule for Esc must not
        // take it even though that window is in full screen.
        QTest::keyClick(find->queryField(), Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QVERIFY(window.isFullScreen());
    }

private:
    // Left, Top, Width, Height and Maximized as Config.ini holds them.
    QStringList windowSection() const
    {
        // The file is read anew at each call, so the values are those on disk and not the window's
        // own. The fallback text tells a missing key from one with an empty value.
        const ConfigFile config(m_reader->path(QStringLiteral("Config.ini")));
        QStringList values;
        for (const char *key : {"Left", "Top", "Width", "Height", "Maximized"})
            values << config.ReadValue(WindowSection, QLatin1String(key),
                                       QStringLiteral("<absent>"));
        return values;
    }

    // geometry() leaves out the window frame, so the frame's margins are taken off the usable
    // screen area. The window must be shown by then, because the margins come from its native
    // handle.
    QRect maximisedArea() const
    {
        const Form1 &window = m_reader->window();
        const QMargins frame = window.windowHandle()->frameMargins();
        return window.screen()->availableGeometry().marginsRemoved(frame);
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestForm1Window)
#include "tst_form1window.moc"

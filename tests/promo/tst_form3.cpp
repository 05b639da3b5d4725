/*
 * Drives a real Form3 dialog against a local HTTP server and checks its window, its page requests
 * and its filtering of mouse and key messages. Each test starts with a fresh server from init()
 * and builds its dialog with makeForm(), which keeps it in m_form. Steps that need the dialog on
 * screen go to whileOpen(), which runs them inside exec() and then closes the dialog. The page is
 * observed through scripts, and view(), currentPath() and seenByPage() all read m_form, so
 * makeForm() has to come first.
 */
#include "promo/form3.h"
#include "promo/vendoraddresses.h"
#include "support/httpserver.h"
#include "support/testmain.h"
#include "support/webview.h"
#include "widgets/browserview.h"
#include "widgets/messagefilters.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Holds the path without a query. location.pathname leaves the query out too, so one string serves
// to register the page, wait for it and count its requests.
const QString AboutPath = QStringLiteral("/PushInfo/S/Box/");

// The About page notes every key and button that reaches it.
const char AboutPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>关于</title></head>
<body style="margin:0;height:100vh"><p>about</p><script>
window.seen = [];
function mods(e) { return (e.ctrlKey ? ' ctrl' : '') + (e.shiftKey ? ' shift' : '') + (e.altKey ? ' alt' : ''); }
document.addEventListener('keydown', function (e) { seen.push('key ' + e.key.toLowerCase() + mods(e)); }, true);
document.addEventListener('mousedown', function (e) { seen.push('down ' + e.button); }, true);
document.addEventListener('mouseup', function (e) { seen.push('up ' + e.button); }, true);
</script></body></html>)HTML";

// A line edit that notes the key presses it receives.
class KeyRecorder final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Presses in order of arrival, as portable key text such as "Ctrl+Alt+N". A press dropped
    // before delivery leaves no entry.
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QTest presses the modifier keys themselves first.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift &&
            event->key() != Qt::Key_Alt)
            keys << QKeySequence(event->keyCombination()).toString();
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

class TestForm3 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // requests logged by another.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<HttpServer>();
        QVERIFY(m_server->isListening());
        m_server->setPage(AboutPath, AboutPage);
        m_server->setPage(QStringLiteral("/elsewhere"), "<html><body>elsewhere</body></html>");
    }

    void cleanup()
    {
        // The order matters: deleting a Qt parent deletes its children, so m_parent going first
        // could take the dialog with it and leave m_form to delete it again. The server goes last
        // because the dialog's page is loaded from it.
        m_form.reset();
        m_parent.reset();
        m_server.reset();
    }

    void theDialogIsAFixedWindowFilledByItsView()
    {
        Form3 &form = makeForm();
        QCOMPARE(form.windowTitle(), QStringLiteral("关于[KavrinTXT小说阅读器]"));
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

        // Measured while the dialog is open, when the window system and layout have had their say.
        // Equal minimum, maximum and current sizes are what make the window fixed.
        whileOpen([&] {
            QCOMPARE(form.size(), QSize(507, 303));
            QCOMPARE(form.minimumSize(), QSize(507, 303));
            QCOMPARE(form.maximumSize(), QSize(507, 303));
            // rect() starts at (0, 0), so equality means the browser view has no margin on any
            // side.
            QCOMPARE(form.ad()->geometry(), form.rect());
            QCOMPARE(form.ad()->viewWindow()->size(), QSize(507, 303));
        });
    }

    void itOpensCentredAndLaterWhereItWasLeft_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("on its own") << false;
        QTest::newRow("over a window in a corner of the desktop") << true;
    }

    void itOpensCentredAndLaterWhereItWasLeft()
    {
        QFETCH(bool, withParent);
        m_parent = std::make_unique<QWidget>();
        // The parent's centre is about (109, 84), far from the middle of a normal desktop, so a
        // dialog centred over its parent would fail the offset check below.
        m_parent->setGeometry(10, 10, 200, 150);
        if (withParent) {
            m_parent->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_parent.get()));
        }
        Form3 &form = makeForm(withParent ? m_parent.get() : nullptr);
        const QPoint screenCentre = form.screen()->availableGeometry().center();
        QPoint left;
        whileOpen([&] {
            // The frame is included, so the title bar counts towards the centring. The tolerance
            // is on the sum of both distances: an offset of (3, -2) gives 5 and passes, (4, 3)
            // gives 7 and fails.
            const QPoint offset = form.frameGeometry().center() - screenCentre;
            QVERIFY2(offset.manhattanLength() <= 6,
                     qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
            // As the window system moves it when the user drags its title bar.
            form.windowHandle()->setPosition(screenCentre / 4);
            // Moves may take effect asynchronously, so the position is polled before it is relied
            // on. With a screen centre of (960, 520) the target is (240, 130), clearly apart from
            // the centred place.
            QTRY_COMPARE(form.windowHandle()->position(), screenCentre / 4);
            // Read back instead of computed, because pos() includes the window frame while the
            // window handle's position does not.
            left = form.pos();
        });
        // Opens the same dialog object again; centring on every opening would move it away from
        // the saved point.
        whileOpen([&] { QCOMPARE(form.pos(), left); });
    }

    void theAboutPageIsRequestedOnceAtCreation_data()
    {
        QTest::addColumn<int>("openings");
        QTest::newRow("dialog never opened") << 0;
        QTest::newRow("dialog opened twice") << 2;
    }

    void theAboutPageIsRequestedOnceAtCreation()
    {
        QFETCH(int, openings);
        makeForm();
        QVERIFY(waitForPath(AboutPath));
        // The mark lives on the page's window object, so any reload, even of the same address,
        // would lose it.
        QVERIFY(evalJs(view(), QStringLiteral("window.mark = 'first load'; true")).toBool());

        for (int i = 0; i < openings; ++i)
            whileOpen([&] { QCOMPARE(currentPath(), AboutPath); });
        // Time enough for a wrongly repeated request to arrive.
        QTest::qWait(500);

        // Nothing else either: no icon of the page is fetched.
        QCOMPARE(m_server->requests(), QStringList{AboutPath + QStringLiteral("?S=Folivex&V=1.1")});
        // Complements the request list: a reload answered from a cache would not reach the server
        // but would still clear the mark.
        QCOMPARE(evalJs(view(), QStringLiteral("window.mark")),
                 QVariant(QStringLiteral("first load")));
        QCOMPARE(evalJs(view(), QStringLiteral("location.href")),
                 QVariant(aboutPageUrl(m_server->url())));
    }

    void eachOpeningShowsWhereTheUserWent()
    {
        makeForm();
        QVERIFY(waitForPath(AboutPath));
        whileOpen([&] {
            QVERIFY(evalJs(view(), QStringLiteral("location.href = '/elsewhere'; true")).toBool());
            QVERIFY(waitForPath(QStringLiteral("/elsewhere")));
        });
        // No wait for a path here: the page must already be the one left behind, and a return to
        // the first page on opening would show up as a different path or a second request.
        whileOpen([&] { QCOMPARE(currentPath(), QStringLiteral("/elsewhere")); });
        QCOMPARE(m_server->requestCount(AboutPath), 1);
        QCOMPARE(m_server->requestCount(QStringLiteral("/elsewhere")), 1);
    }

    void aRightButtonReleaseInsideTheViewIsDroppedAndNoMenuShows()
    {
        makeForm();
        QVERIFY(waitForPath(AboutPath));
        bool popupSeen = false;
        QTimer popupWatch;
        // Samples every 5 ms and latches the result, so a menu that opens and closes again before
        // the final check still counts.
        connect(&popupWatch, &QTimer::timeout, this,
                [&] { popupSeen = popupSeen || QApplication::activePopupWidget(); });
        popupWatch.start(5);

        whileOpen([&] {
            // Input goes to the focus proxy, the engine's own widget inside the view, and not to
            // the view widget.
            QWidget *engine = view()->focusProxy();
            QVERIFY(isDescendantOf(engine, view()));
            // Through the dialog's window, as the window system delivers them.
            QWindow *window = m_form->windowHandle();
            const QPoint centre = engine->mapTo(m_form.get(), engine->rect().center());
            // Makes sure the point really hits the engine, otherwise the missing release below
            // would prove nothing.
            QCOMPARE(m_form->childAt(centre), engine);
            // Also empties the page's notes, so the "up 0" awaited below can only come from the
            // click after the right button, not from a probing click.
            QVERIFY(waitUntilThePageTakesInput(centre));
            QTest::mousePress(window, Qt::RightButton, {}, centre);
            QTest::mouseRelease(window, Qt::RightButton, {}, centre);
            // A left click afterwards: once its release arrives, everything before it has.
            QTest::mouseClick(window, Qt::LeftButton, {}, centre);
            QVERIFY(waitForJs(view(), QStringLiteral("seen.indexOf('up 0') >= 0"), true).toBool());
            // Time for a menu to pop up, were one raised.
            QTest::qWait(100);
        });

        // DOM button 2 is the right one and 0 the left. The press must arrive and only its release
        // be missing, which leaves "down 2", "down 0", "up 0".
        const QStringList seen = seenByPage();
        QVERIFY2(seen.contains(QStringLiteral("down 2")), qPrintable(seen.join(u'|')));
        QVERIFY2(!seen.contains(QStringLiteral("up 2")), qPrintable(seen.join(u'|')));
        QVERIFY(!popupSeen);
    }

    void ctrlNIsDroppedInTheOpenDialogWhileOtherKeysReachThePage()
    {
        makeForm();
        QVERIFY(waitForPath(AboutPath));
        whileOpen([&] {
            // Keys sent to the window go to the focused widget, so focus must have reached the
            // engine first.
            QTRY_COMPARE(QApplication::focusWidget(), view()->focusProxy());
            QWindow *window = m_form->windowHandle();
            QVERIFY(waitUntilThePageTakesInput(m_form->rect().center()));
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(window, Qt::Key_N);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Z);
            // Z is the last key sent, so its arrival means the earlier ones have been either
            // delivered or dropped.
            QVERIFY(waitForJs(view(), QStringLiteral("seen.indexOf('key z') >= 0"), true).toBool());
        });

        // Keeps single-letter keys with or without modifiers. "key n" and "key a ctrl" match,
        // while "key control" does not, since its "c" is followed by another letter.
        const QStringList keys =
            seenByPage().filter(QRegularExpression(QStringLiteral("^key [a-z]( |$)")));
        QCOMPARE(keys, (QStringList{QStringLiteral("key n"), QStringLiteral("key a ctrl"),
                                    QStringLiteral("key z")}));
    }

    void ctrlNIsDroppedElsewhereWithTheDialogClosed()
    {
        // The dialog only exists here and is never opened; the keys go to an unrelated window.
        makeForm();
        QWidget window;
        auto *edit = new KeyRecorder(&window);
        (new QVBoxLayout(&window))->addWidget(edit);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_N);
        QTest::keyClick(window.windowHandle(), Qt::Key_M, Qt::ControlModifier);

        // Five presses go in and three come out: Ctrl+N and Ctrl+Shift+N are missing, while Alt
        // lets Ctrl+Alt+N through.
        QCOMPARE(edit->keys, (QStringList{QStringLiteral("Ctrl+Alt+N"), QStringLiteral("N"),
                                          QStringLiteral("Ctrl+M")}));
    }

    void theFilterRules_data()
    {
        QTest::addColumn<QEvent::Type>("type");
        // A key for the key rows and a mouse button for the mouse rows. An empty target stands for
        // a null widget, and the last two columns are the flag before and after the call.
        QTest::addColumn<int>("code");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("handledBefore");
        QTest::addColumn<bool>("handled");

        // Qt Test requires each value to have exactly its column's type, so single modifiers and
        // buttons are converted explicitly in the rows.
        const auto none = Qt::KeyboardModifiers();
        const QEvent::Type release = QEvent::MouseButtonRelease;
        const QEvent::Type press = QEvent::MouseButtonPress;
        const QEvent::Type key = QEvent::KeyPress;
        const int right = Qt::RightButton;

        QTest::newRow("right release in the engine is dropped")
            << release << right << none << "engine" << false << true;
        QTest::newRow("right release with Shift in the engine is dropped")
            << release << right << Qt::KeyboardModifiers(Qt::ShiftModifier) << "engine" << false
            << true;
        // Together with the rows above, this draws the boundary: widgets inside the view window
        // are covered, the view window itself is not.
        QTest::newRow("right release on the view window itself passes")
            << release << right << none << "view" << false << false;
        QTest::newRow("right release on the browser view passes")
            << release << right << none << "ad" << false << false;
        QTest::newRow("right release on the dialog passes")
            << release << right << none << "dialog" << false << false;
        QTest::newRow("right release in another window passes")
            << release << right << none << "other" << false << false;
        QTest::newRow("right release without a target passes")
            << release << right << none << "" << false << false;
        QTest::newRow("right press in the engine passes")
            << press << right << none << "engine" << false << false;
        QTest::newRow("left release in the engine passes")
            << release << int(Qt::LeftButton) << none << "engine" << false << false;
        QTest::newRow("Ctrl+N in another window is dropped")
            << key << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ControlModifier) << "other"
            << false << true;
        QTest::newRow("Ctrl+N without a target is dropped")
            << key << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ControlModifier) << "" << false
            << true;
        QTest::newRow("Shift+Ctrl+N is dropped")
            << key << int(Qt::Key_N) << (Qt::ControlModifier | Qt::ShiftModifier) << "engine"
            << false << true;
        QTest::newRow("Alt+Ctrl+N is a system key and passes")
            << key << int(Qt::Key_N) << (Qt::ControlModifier | Qt::AltModifier) << "engine" << false
            << false;
        QTest::newRow("N alone passes")
            << key << int(Qt::Key_N) << none << "engine" << false << false;
        QTest::newRow("Ctrl+M passes")
            << key << int(Qt::Key_M) << Qt::KeyboardModifiers(Qt::ControlModifier) << "engine"
            << false << false;
        QTest::newRow("releasing Ctrl+N passes")
            << QEvent::KeyRelease << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "engine" << false << false;
        // The filter may set the flag but must not clear it, even for a message it has no interest
        // in.
        QTest::newRow("a flag set by another filter stays set")
            << key << int(Qt::Key_A) << none << "other" << true << true;
    }

    // Calls the handler directly without sending the event, so only its decision is tested and
    // neither focus nor page loading plays a part.
    void theFilterRules()
    {
        QFETCH(QEvent::Type, type);
        QFETCH(int, code);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, target);
        QFETCH(bool, handledBefore);
        QFETCH(bool, handled);

        Form3 &form = makeForm();
        QWidget other;
        const QHash<QString, QWidget *> targets{{QStringLiteral("engine"), view()->focusProxy()},
                                                {QStringLiteral("view"), view()},
                                                {QStringLiteral("ad"), form.ad()},
                                                {QStringLiteral("dialog"), &form},
                                                {QStringLiteral("other"), &other}};
        // Catches a misspelt target name or a missing engine widget, which would otherwise be
        // tested silently as a null target.
        QVERIFY(target.isEmpty() || targets.value(target));

        std::unique_ptr<QEvent> event;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            event = std::make_unique<QKeyEvent>(type, code, modifiers);
        else
            event =
                std::make_unique<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5),
                                              Qt::MouseButton(code), Qt::MouseButtons(), modifiers);
        bool flag = handledBefore;
        // value() returns null for the empty name, which gives the rows without a target. The
        // event stays owned by this test.
        form.ApplicationEvents1Message(FilterMessage{event.get(), targets.value(target)}, flag);
        QCOMPARE(flag, handled);
    }

private:
    // The returned reference is valid until the next makeForm() or cleanup(). The server must be
    // listening already, because its address is passed to the constructor.
    Form3 &makeForm(QWidget *parent = nullptr)
    {
        m_form = std::make_unique<Form3>(m_dir.path() + QLatin1Char('/'), m_server->url(), parent);
        return *m_form;
    }

    QWidget *view() const { return m_form->ad()->viewWindow(); }

    // Runs steps inside the dialog's modal loop, as the reader window opens it, once the
    // engine shows the page (a hidden page takes no input).
    void whileOpen(const std::function<void()> &steps)
    {
        // The zero timer fires only once exec() below runs its event loop. Capturing by reference
        // works because exec() does not return before done() is called.
        QTimer::singleShot(0, m_form.get(), [&] {
            if (QTest::qWaitForWindowActive(m_form.get()) &&
                waitForJs(view(), QStringLiteral("document.visibilityState"),
                          QStringLiteral("visible")) == QVariant(QStringLiteral("visible")))
                steps();
            else
                QTest::qFail("the dialog did not show its page", __FILE__, __LINE__);
            // Reached even when a check in the steps fails, since QVERIFY and QCOMPARE return only
            // from the lambda they are in. Without this call exec() would block forever. For the
            // same reason the calling test carries on after such a failure.
            m_form->done(QDialog::Rejected);
        });
        m_form->exec();
        QVERIFY(!m_form->isVisible());
    }

    // A page just shown may drop input until the engine has set its view up: left clicks go in
    // until the page sees one, then the page forgets what it saw.
    [[nodiscard]] bool waitUntilThePageTakesInput(QPoint inDialog) const
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up after 20 seconds, so a page that never takes input fails the test instead of
        // hanging it.
        while (clock.elapsed() < 20000) {
            QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, inDialog);
            if (waitForJs(view(), QStringLiteral("seen.indexOf('up 0') >= 0"), true, 200) ==
                QVariant(true))
                return evalJs(view(), QStringLiteral("seen.length = 0")) == QVariant(0);
        }
        return false;
    }

    QString currentPath() const
    {
        return evalJs(view(), QStringLiteral("location.pathname")).toString();
    }

    [[nodiscard]] bool waitForPath(const QString &path) const
    {
        // The expression is false while the page is loading and the path once it is complete, so a
        // matching path also means a finished load.
        return waitForJs(view(),
                         QStringLiteral("document.readyState == 'complete' && location.pathname"),
                         path) == QVariant(path);
    }

    QStringList seenByPage() const
    {
        // Joined into one string for the trip out of the page. An empty list gives "", and
        // skipping empty parts turns that into an empty list again, not a list with one empty
        // entry.
        return evalJs(view(), QStringLiteral("seen.join('|')"))
            .toString()
            .split(u'|', Qt::SkipEmptyParts);
    }

    // Shared by all tests of the run, unlike the three members below, which are made anew and
    // reset around each one.
    QTemporaryDir m_dir;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<Form3> m_form;
};

KAVRIN_TEST_MAIN(TestForm3)
#include "tst_form3.moc"

/*
 * Loads a vendor page from a local HttpServer into one of two views, the reader window's strip or
 * the About dialog, and checks that bad answers and dying renderers leave the program quiet and
 * responsive. A test sets what the server sends, then calls start(), which builds the view and
 * requests the page at once, so the pages must be set first. init() gives each data row a new
 * server, which is why a request count of 1 can be compared directly. m_strip is null in the About
 * rows, and the tests use that to choose the checks on the strip and its pad.
 */
#include "promo/form3.h"
#include "promo/promostrip.h"
#include "promo/vendoraddresses.h"
#include "support/errorboxes.h"
#include "support/httpserver.h"
#include "support/rendererwatch.h"
#include "support/testmain.h"
#include "support/webview.h"
#include "widgets/browserview.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <csignal>
#include <memory>
#include <set>

// The vendor views against a server that anyone on the network path may play: the strip view
// of the reader window and the About dialog's view.

namespace {

const QString StripPath = QStringLiteral("/PushInfo/S/Line/");
const QString AboutPath = QStringLiteral("/PushInfo/S/Box/");
// The strip shows its pad once look() finds this comment in the body of the page. Pages that
// should bring the strip up therefore carry it.
const QString Marker = QStringLiteral("<!--显示成功-->");
// One piece is 4008 bytes: 4000 letters, 3 for the opening tag and 5 for the closing tag with its
// line break.
const QByteArray Paragraph = "<p>" + QByteArray(4000, 'a') + "</p>\n";

// Wraps the body in a minimal document. The bytes are UTF-8 and the head declares that charset,
// since the Chinese text and the marker would otherwise be decoded wrongly.
QByteArray page(const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") +
            body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// The resident size of a process in MiB; 0 once it has gone (a zombie holds no memory).
qint64 residentMiB(qint64 pid)
{
    // The second field of statm is the resident size in pages. With pages of 4096 bytes, 51200
    // pages give 209715200 bytes, and the shift by 20 turns that into 200. The shift rounds down,
    // so less than 1 MiB also reads as 0.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.read(128).split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE) >> 20;
}

// Notes every dialog that shows while it lives, and closes it so that nothing hangs.
class DialogWatcher final
{
public:
    // Polls from a timer because a modal dialog runs an event loop of its own: the timer still
    // fires inside it and can end it. The timer is a member, so the polling stops when the watcher
    // goes.
    DialogWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                auto *dialog = qobject_cast<QDialog *>(window);
                if (dialog && dialog->isVisible()) {
                    // An entry is the title, a colon and the class name, such as
                    // "Notice:QMessageBox" for a message box titled Notice. The tests print these
                    // entries when they expected none.
                    m_seen << dialog->windowTitle() + QLatin1Char(':') +
                                  dialog->metaObject()->className();
                    dialog->reject();
                }
            }
        });
        m_timer.start(10);
    }
    const QStringList &seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
};

} // namespace

// Runs its cases on both views through the "view" column, whose values "strip" and "about" are
// what start() understands.
class TestHostileVendor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A new server for each data row starts without requests and without pages from the row
        // before.
        m_server = std::make_unique<HttpServer>();
        QVERIFY(m_server->isListening());
    }

    void cleanup()
    {
        // The views go before the server they load from. m_strip is cleared by hand because the
        // next row may be an About row, which must find it null. m_pad needs no such reset, as it
        // is read only where m_strip is set.
        m_form.reset();
        m_window.reset();
        m_strip = nullptr;
        m_server.reset();
    }

    // The expected answers are what a script gets when the user dismisses the dialog: undefined
    // from alert, false from confirm and null from prompt. Each is given as the text that String()
    // makes of it.
    void scriptDialogsRaiseNoBoxAndReturnAsDismissed_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        for (const QString &view : {QStringLiteral("strip"), QStringLiteral("about")}) {
            const QByteArray name = view.toUtf8();
            QTest::newRow(name + ": alert returns at once")
                << view << QStringLiteral("alert('请更新')") << QStringLiteral("undefined");
            QTest::newRow(name + ": confirm reads as cancelled")
                << view << QStringLiteral("confirm('确定？')") << QStringLiteral("false");
            QTest::newRow(name + ": prompt reads as cancelled, nothing typed")
                << view << QStringLiteral("prompt('密码', '123')") << QStringLiteral("null");
        }
    }

    void scriptDialogsRaiseNoBoxAndReturnAsDismissed()
    {
        QFETCH(QString, view);
        QFETCH(QString, call);
        QFETCH(QString, answer);
        // The title is set only after the dialog call has returned, so reading it proves both the
        // return and the value: confirm must give "said false". The marker stands before the
        // script, so the strip can be shown as well.
        const QByteArray body = page(
            QStringLiteral("<p>广告</p>") + Marker +
            QStringLiteral("<script>document.title = 'said ' + String(%1);</script>").arg(call));
        serve(body);
        // Watches from before the view exists, so that a dialog raised during the load is noted
        // too.
        DialogWatcher dialogs;
        BrowserView *ad = start(view);

        QCOMPARE(waitForJs(ad->viewWindow(), QStringLiteral("document.title"),
                           QStringLiteral("said ") + answer),
                 QVariant(QStringLiteral("said ") + answer));
        // The strip must still work after the dialog call. The look gets its answer from the page
        // later, so the pad is waited for rather than checked at once.
        if (m_strip) {
            m_strip->look();
            QTRY_VERIFY_WITH_TIMEOUT(m_pad->isVisible(), 15000);
        }
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.seen().join(u'|')));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void alertsWithoutEndLeaveTheProgramResponsive_data() { addViewRows(); }

    void alertsWithoutEndLeaveTheProgramResponsive()
    {
        QFETCH(QString, view);
        // The script never ends, so this page never finishes loading. The test therefore waits for
        // the request to reach the server, not for a finished load.
        const QByteArray body = page(QStringLiteral("<script>for(;;)alert('中奖了');</script>"));
        serve(body);
        DialogWatcher dialogs;
        start(view);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().size() == 1, 15000);

        // A timer of the program's own keeps its pace while the page runs its loop: no call of
        // the page holds the program up.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longestGap = 0;
        QTimer tick;
        // Keeps the longest time between two ticks. Ticks at 10, 20 and 1250 ms give gaps of 10,
        // 10 and 1230, and the last would fail the test.
        connect(&tick, &QTimer::timeout, this, [&] {
            longestGap = qMax(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(10);
        QTest::qWait(3000);

        // The limit is a hundred times the timer's period, which leaves room for a busy machine
        // but not for a program held up by the page.
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.seen().join(u'|')));
    }

    // A total of -1 stands for a body without end, and intervalMs is 300 in the rows that drip.
    // The qint64 casts matter: QTest requires each value to have exactly the type of its column.
    void anAnswerTooBigOrTooSlowEndsAsAFailedLoad_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("intervalMs");
        for (const QString &view : {QStringLiteral("strip"), QStringLiteral("about")}) {
            const QByteArray name = view.toUtf8();
            QTest::newRow(name + ": a body without end") << view << qint64(-1) << 0;
            QTest::newRow(name + ": a body of 200 MB") << view << qint64(200) * 1000 * 1000 << 0;
            QTest::newRow(name + ": a body that drips without end") << view << qint64(-1) << 300;
        }
    }

    void anAnswerTooBigOrTooSlowEndsAsAFailedLoad()
    {
        QFETCH(QString, view);
        QFETCH(qint64, total);
        QFETCH(int, intervalMs);
        // The head leaves the body element open, so the paragraphs that follow are content the
        // renderer has to hold as they arrive.
        const QByteArray head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
        m_server->setStreamedPage(StripPath, head, Paragraph, total, intervalMs);
        m_server->setStreamedPage(AboutPath, head, Paragraph, total, intervalMs);
        ErrorBoxWatcher boxes;
        DialogWatcher dialogs;
        BrowserView *ad = start(view);
        // In the strip view, start() has already waited for about:blank, so the first signal
        // counted here is meant to be the vendor page's.
        QSignalSpy loaded(ad, &BrowserView::loadFinished);
        QWebEnginePage *engine = engineOf(ad->viewWindow())->page();
        // A page can change its renderer process while it loads, so the ids are gathered
        // throughout the wait and not read once.
        std::set<qint64> renderers;

        QElapsedTimer clock;
        clock.start();
        while (loaded.isEmpty() && clock.elapsed() < 40000) {
            renderers.insert(engine->renderProcessPid());
            QTest::qWait(20);
        }

        // An empty spy gives an invalid QVariant, which differs from false. A load that has not
        // ended after 40 seconds thus fails the comparison instead of reading from an empty list.
        QCOMPARE(loaded.size() > 0 ? loaded.first().first() : QVariant(), QVariant(false));
        QVERIFY(waitForBlank(ad));
        // The renderer that held the answer has gone, and its memory with it.
        renderers.erase(0);
        // Leaves only the processes that were given up. If 0, 410 and 422 were seen and 422 now
        // shows the blank page, 410 remains and must disappear. An empty set would mean that the
        // renderer was not replaced, hence the check below.
        renderers.erase(engine->renderProcessPid());
        QVERIFY(!renderers.empty());
        for (const qint64 pid : renderers)
            QTRY_COMPARE_WITH_TIMEOUT(residentMiB(pid), qint64(0), 10000);
        QVERIFY2(residentMiB(engine->renderProcessPid()) < 300,
                 qPrintable(QString::number(residentMiB(engine->renderProcessPid()))));
        if (m_strip) {
            m_strip->look();
            // This script is sent after the look, so its answer comes after the look's own.
            // Without it the pad could be checked before the look had any effect.
            QVERIFY(evalJs(ad->viewWindow(), QStringLiteral("true")).toBool());
            QVERIFY(!m_pad->isVisible());
        }
        // Nothing asks again.
        QTest::qWait(1000);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.seen().join(u'|')));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

    void aLargeOrdinaryAnswerLoadsAsBefore_data() { addViewRows(); }

    void aLargeOrdinaryAnswerLoadsAsBefore()
    {
        QFETCH(QString, view);
        // About 1.5 MB of text, the marker after all of it.
        const QString text = QStringLiteral("<p>%1</p>").arg(QString(500000, QChar(0x4E2D)));
        // The marker comes last, so a strip that shows has received the body to its end.
        serve(page(text + Marker));
        BrowserView *ad = start(view);
        const QString path = view == QLatin1String("strip") ? StripPath : AboutPath;

        // The expression is false until the document is complete and then gives its path, so one
        // comparison covers both the end of the load and the right page.
        QCOMPARE(waitForJs(ad->viewWindow(),
                           QStringLiteral("document.readyState == 'complete' && location.pathname"),
                           path),
                 QVariant(path));
        // The character takes three bytes in UTF-8 but counts as one in a script's string length,
        // so 1.5 MB of text reads as 500000.
        QCOMPARE(evalJs(ad->viewWindow(), QStringLiteral("document.body.innerText.length")),
                 QVariant(500000));
        if (m_strip) {
            m_strip->look();
            QTRY_VERIFY_WITH_TIMEOUT(m_pad->isVisible(), 15000);
        }
        // Gives a late replacement of the page time to happen. The path would then no longer be
        // the vendor's.
        QTest::qWait(1000);
        QCOMPARE(evalJs(ad->viewWindow(), QStringLiteral("location.pathname")), QVariant(path));
        QCOMPARE(m_server->requests().size(), 1);
    }

    // SIGKILL cannot be caught, while SIGSEGV looks like a crash of the renderer itself. The third
    // kind of row also kills the renderers that replace the first.
    void aKilledRendererComesBackBlankAndOnlyOnce_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("killAgain");
        for (const QString &view : {QStringLiteral("strip"), QStringLiteral("about")}) {
            const QByteArray name = view.toUtf8();
            QTest::newRow(name + ": killed") << view << int(SIGKILL) << false;
            QTest::newRow(name + ": crashed") << view << int(SIGSEGV) << false;
            QTest::newRow(name + ": killed each time it comes back")
                << view << int(SIGKILL) << true;
        }
    }

    void aKilledRendererComesBackBlankAndOnlyOnce()
    {
        QFETCH(QString, view);
        QFETCH(int, signal);
        QFETCH(bool, killAgain);
        m_server->setPage(StripPath, page(QStringLiteral("<p>广告</p>")));
        m_server->setPage(AboutPath, page(QStringLiteral("<p>关于</p>")));
        ErrorBoxWatcher boxes;
        BrowserView *ad = start(view);
        const QString path = view == QLatin1String("strip") ? StripPath : AboutPath;
        QCOMPARE(waitForJs(ad->viewWindow(),
                           QStringLiteral("document.readyState == 'complete' && location.pathname"),
                           path),
                 QVariant(path));
        QWebEnginePage *engine = engineOf(ad->viewWindow())->page();
        const qint64 first = engine->renderProcessPid();
        // The check must come before kill(): an id of 0 would send the signal to the whole process
        // group, this test included.
        QVERIFY(first > 0);
        RendererWatch renderers(engine);
        // Set before the first kill, so that the watch already knows what to do when a replacement
        // starts.
        renderers.killing = killAgain;

        QCOMPARE(::kill(pid_t(first), signal), 0);

        if (killAgain) {
            // One new renderer asked for (the engine may start more for that one load), then none.
            QVERIFY(renderers.settle());
            const size_t started = renderers.started();
            QTest::qWait(2000);
            QCOMPARE(renderers.started(), started);
        } else {
            // The blank page must be there, and still be there a second later with one renderer
            // started. The second wait would notice a view that had changed in between.
            QVERIFY(waitForBlank(ad));
            QTest::qWait(1000);
            QCOMPARE(renderers.started(), size_t(1));
            QVERIFY(waitForBlank(ad));
        }
        if (m_strip) {
            m_strip->look();
            QTest::qWait(200);
            QVERIFY(!m_pad->isVisible());
        }
        // The one request is the first load. The vendor page is not fetched again after its
        // renderer has died.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

private:
    // Gives the data rows for tests that differ only in the view.
    static void addViewRows()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("strip") << QStringLiteral("strip");
        QTest::newRow("about") << QStringLiteral("about");
    }

    // Both vendor pages answer alike, whichever view asks.
    void serve(const QByteArray &body)
    {
        m_server->setPage(StripPath, body);
        m_server->setPage(AboutPath, body);
    }

    // Builds the vendor view as the program does, and requests its page.
    BrowserView *start(const QString &view)
    {
        // The form brings its own view, so nothing here sets m_strip. The pointer returned is for
        // use until cleanup() resets the form.
        if (view == QLatin1String("about")) {
            m_form = std::make_unique<Form3>(appDir(), m_server->url());
            return m_form->ad();
        }
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_pad = new QWidget(m_window.get());
        // The pad starts hidden inside a window that is shown. isVisible() is true only if the
        // parents are visible too, so without showing the window the pad would read as hidden even
        // after the strip had shown it.
        m_pad->hide();
        layout->addWidget(m_pad);
        auto *ad = new BrowserView(appDir(), m_pad, BrowserView::Source::Network);
        (new QVBoxLayout(m_pad))->addWidget(ad);
        m_window->resize(300, 40);
        m_window->show();
        // The spy exists before the navigation so that the signal cannot be missed. A failure only
        // warns, because QVERIFY returns without a value and cannot be used in a function that
        // returns a pointer.
        QSignalSpy blank(ad, &BrowserView::loadFinished);
        ad->Navigate(QStringLiteral("about:blank"));
        if (!blank.wait(20000))
            qWarning("the strip view did not blank");
        auto *timer = new QTimer(m_window.get());
        // An hour is longer than a test runs, so looks come from the tests' own calls.
        timer->setInterval(3600 * 1000);
        m_strip = new PromoStrip(ad, m_pad, timer, stripPageUrl(m_server->url()), m_window.get());
        m_strip->start();
        return ad;
    }

    // The closing slash is needed: waitForBlank() compares the address of the document with the
    // URL of this path, character by character.
    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }

    // The view shows an empty document based on the application directory again. A script sent
    // to a renderer that has just died is never answered, so each try waits only briefly.
    [[nodiscard]] bool waitForBlank(BrowserView *ad) const
    {
        const QVariant blank = QUrl::fromLocalFile(appDir()).toString();
        QElapsedTimer clock;
        clock.start();
        QVariant shown;
        while (shown != blank && clock.elapsed() < 30000)
            shown = evalJs(ad->viewWindow(),
                           QStringLiteral("document.readyState == 'complete' && "
                                          "document.body.innerHTML == '' && location.href"),
                           1000);
        if (shown != blank)
            qWarning() << "the view shows" << shown;
        return shown == blank;
    }

    // One directory serves the whole run, unlike the server, which is new for each row.
    QTemporaryDir m_dir;
    // Declared before the window and the form. Members are destroyed in reverse order, so the
    // views go first here as well.
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Form3> m_form;
    QWidget *m_pad = nullptr;
    PromoStrip *m_strip = nullptr;
};

KAVRIN_TEST_MAIN(TestHostileVendor)
#include "tst_hostilevendor.moc"

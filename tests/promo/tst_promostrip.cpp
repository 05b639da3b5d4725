/*
 * Drives PromoStrip against a local server and a real web view and checks when its pad becomes
 * visible and when its timer stops. init() builds the window with a hidden pad and a blank view; a
 * test then sets the page, calls start() and makes the looks itself. A look searches the body for
 * a marker comment: finding it shows the pad and stops the timer, and the 31st look stops the
 * timer whatever it finds. Looks are answered later, so settle() must run before a test concludes
 * that the pad stayed hidden.
 */
#include "promo/promostrip.h"
#include "promo/vendoraddresses.h"
#include "support/errorboxes.h"
#include "support/httpserver.h"
#include "support/webview.h"
#include "widgets/browserview.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString StripPath = QStringLiteral("/PushInfo/S/Line/");

// Takes the head apart from the body so that a row can put the marker where the strip must not
// find it.
QByteArray stripPage(const QString &head, const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">") + head +
            QStringLiteral("</head><body>") + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

} // namespace

class TestPromoStrip final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object. The attribute has no proper
    // effect later, and Qt WebEngine relies on shared contexts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<HttpServer>();
        QVERIFY(m_server->isListening());
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_pad = new QWidget(m_window.get());
        // The pad is hidden while its window is shown, so its isVisible() depends on the strip
        // alone.
        m_pad->hide();
        layout->addWidget(m_pad);
        m_ad =
            new BrowserView(m_dir.path() + QLatin1Char('/'), m_pad, BrowserView::Source::Network);
        (new QVBoxLayout(m_pad))->addWidget(m_ad);
        m_window->resize(300, 40);
        m_window->show();
        // The reader window blanks the strip view in its first set-up, before it shows.
        QSignalSpy blank(m_ad, &BrowserView::loadFinished);
        m_ad->Navigate(QStringLiteral("about:blank"));
        // The blank load has to end here. Otherwise its signal could be taken for that of the
        // vendor page in startAndWaitForLoad().
        QVERIFY(blank.wait(20000));

        // Ticks come only from the looks a test makes, unless it sets a real period.
        m_timer = new QTimer(m_window.get());
        m_timer->setInterval(3600 * 1000);
        // The strip is built but not started, so a test can still set the page, the timer or the
        // server's state.
        m_strip =
            new PromoStrip(m_ad, m_pad, m_timer, stripPageUrl(m_server->url()), m_window.get());
    }

    void cleanup()
    {
        // The window takes its child widgets and the timer with it, before the server goes. The
        // raw pointers are stale from here until init() sets them again.
        m_window.reset();
        m_server.reset();
    }

    void theRealTimerShowsTheStripAtTheFirstLookAfterTheLoad()
    {
        m_server->setPage(StripPath, stripPage({}, QStringLiteral("<p>广告</p><!--显示成功-->")));
        m_timer->setInterval(1000);
        // init() leaves the timer unconnected, so the test joins it to look() itself.
        connect(m_timer, &QTimer::timeout, m_strip, &PromoStrip::look);
        // Holds -1 until the load ends, then the number of looks made so far. If two looks came
        // before the end of the load, the third must show the strip, and the count must stay at 3.
        qint32 looksBeforeLoad = -1;
        connect(m_ad, &BrowserView::loadFinished, this,
                [&] { looksBeforeLoad = m_strip->AdPollCount(); });
        QVERIFY(!m_timer->isActive());

        m_strip->start();

        QVERIFY(m_timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_pad->isVisible(), 15000);
        QVERIFY(looksBeforeLoad >= 0);
        QCOMPARE(m_strip->AdPollCount(), looksBeforeLoad + 1);
        QVERIFY(!m_timer->isActive());
        // Longer than the period of one second, so a timer still running would make another look
        // and raise the count.
        QTest::qWait(1500);
        QCOMPARE(m_strip->AdPollCount(), looksBeforeLoad + 1);
        QCOMPARE(m_server->requests(), QStringList{StripPath + QStringLiteral("?S=Folivex&V=1.1")});
    }

    void startLeavesARunningTimersPeriodAlone()
    {
        m_server->setPage(StripPath, stripPage({}, {}));
        // Long enough never to tick here: a late wake-up can only make the gap wider.
        constexpr int Period = 3600 * 1000;
        // A coarse timer of that period may be moved by minutes, and its remaining time with it.
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(Period);
        m_timer->start();
        QTest::qWait(400);

        m_strip->start();

        QVERIFY(m_timer->isActive());
        QCOMPARE(m_timer->interval(), Period);
        // After 400 ms an untouched timer has at most 3599600 ms left, while a restarted one would
        // have nearly 3600000. The limit of 3599700 lies between the two.
        QVERIFY2(m_timer->remainingTime() <= Period - 300,
                 qPrintable(QString::number(m_timer->remainingTime())));
    }

    // The match is exact: a blank on either side of the text defeats it. Text that only looks like
    // the marker does not count, since its angle brackets are escaped when the body is turned back
    // into HTML.
    void onlyTheMarkerCommentInTheBodyShowsTheStrip_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("shown");

        QTest::newRow("comment in the body")
            << QString() << QStringLiteral("<p>广告</p><!--显示成功-->") << true;
        QTest::newRow("comment deep inside the body")
            << QString() << QStringLiteral("<div><span>a<!--显示成功-->b</span></div>") << true;
        QTest::newRow("comment in the head is not searched")
            << QStringLiteral("<!--显示成功-->") << QStringLiteral("<p>广告</p>") << false;
        QTest::newRow("a blank after the dashes does not match")
            << QString() << QStringLiteral("<!-- 显示成功-->") << false;
        QTest::newRow("a blank before the closing dashes does not match")
            << QString() << QStringLiteral("<!--显示成功 -->") << false;
        QTest::newRow("the marker as visible text is escaped")
            << QString() << QStringLiteral("&lt;!--显示成功--&gt;") << false;
        QTest::newRow("a body without the marker")
            << QString() << QStringLiteral("<p>广告</p>") << false;
    }

    void onlyTheMarkerCommentInTheBodyShowsTheStrip()
    {
        QFETCH(QString, head);
        QFETCH(QString, body);
        QFETCH(bool, shown);
        m_server->setPage(StripPath, stripPage(head, body));
        QVERIFY(startAndWaitForLoad(true));

        m_strip->look();
        // Needed above all for the rows that expect no strip: without it they would pass before
        // the look had been answered.
        QVERIFY(settle());

        QCOMPARE(m_pad->isVisible(), shown);
        // The timer runs on exactly when the marker was not found, as one look is far from the
        // limit.
        QCOMPARE(m_timer->isActive(), !shown);
        QCOMPARE(m_strip->AdPollCount(), 1);
    }

    // The first look finds the blank document, which counts towards the 31 like any other.
    void aMarkerFirstPresentAtThe31stLookShowsTheStrip()
    {
        m_server->setPage(StripPath, stripPage({}, QStringLiteral("<p>广告</p>")));
        m_strip->look();
        QVERIFY(startAndWaitForLoad(true));
        // With the look before the start this makes 1 + 29 = 30, so the next look is the last that
        // counts.
        lookTimes(29);
        QVERIFY(settle());
        QVERIFY(!m_pad->isVisible());
        QVERIFY(m_timer->isActive());
        QVERIFY(insertMarker());

        m_strip->look();

        // The timer is already off when look() returns, before the page has answered. The answer
        // to this last look is still used, so the pad appears afterwards.
        QVERIFY(!m_timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(m_pad->isVisible(), 15000);
        QCOMPARE(m_strip->AdPollCount(), 31);
    }

    void aMarkerThatComesAfterThe31stLookIsNeverSeen()
    {
        m_server->setPage(StripPath, stripPage({}, QStringLiteral("<p>广告</p>")));
        QVERIFY(startAndWaitForLoad(true));
        // Thirty looks keep the timer running; the next one stops it.
        lookTimes(30);
        QVERIFY(m_timer->isActive());
        m_strip->look();
        QVERIFY(!m_timer->isActive());
        // The 31st look must be answered before the marker goes in, or it might find the marker
        // and show the strip.
        QVERIFY(settle());
        QVERIFY(insertMarker());

        m_strip->look();
        QVERIFY(settle());

        QVERIFY(!m_pad->isVisible());
        QVERIFY(!m_timer->isActive());
        // A look after the limit still raises the count but does not show the strip, even though
        // the marker is now there.
        QCOMPARE(m_strip->AdPollCount(), 32);
    }

    void aServerThatIsDownLeavesTheStripHiddenAndQuiet()
    {
        ErrorBoxWatcher boxes;
        // The server stops before the start, so the load fails. The looks are counted as usual and
        // end at the same limit.
        m_server->stop();
        QVERIFY(startAndWaitForLoad(false));

        lookTimes(30);
        QVERIFY(settle());
        QVERIFY(m_timer->isActive());
        m_strip->look();
        QVERIFY(!m_timer->isActive());
        QVERIFY(settle());

        QVERIFY(!m_pad->isVisible());
        QCOMPARE(m_strip->AdPollCount(), 31);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    }

private:
    // Starts the strip; true once its page has loaded with the outcome ok.
    [[nodiscard]] bool startAndWaitForLoad(bool ok)
    {
        // The spy is made before start() so that the signal cannot be missed. If the wait times
        // out, the condition ends there and the empty list is not read.
        QSignalSpy loaded(m_ad, &BrowserView::loadFinished);
        m_strip->start();
        return m_timer->isActive() && loaded.wait(20000) && loaded.first().first().toBool() == ok;
    }

    // The looks follow each other without a return to the event loop, so their answers are still
    // due afterwards. Call settle() before checking the pad.
    void lookTimes(int count)
    {
        for (int i = 0; i < count; ++i)
            m_strip->look();
    }

    // Scripts run and answer in order, so once this one has answered, so has every look.
    [[nodiscard]] bool settle() const
    {
        // A missing answer does not equal true, so a page that does not respond fails here.
        return evalJs(m_ad->viewWindow(), QStringLiteral("true")) == QVariant(true);
    }

    [[nodiscard]] bool insertMarker() const
    {
        // The script's value is that of its last expression, so true means that the body, written
        // out as HTML, now contains the marker exactly as the strip looks for it.
        return evalJs(
                   m_ad->viewWindow(),
                   QStringLiteral("document.body.appendChild(document.createComment('显示成功'));"
                                  "document.body.outerHTML.indexOf('<!--显示成功-->') >= 0")) ==
               QVariant(true);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<HttpServer> m_server;
    // Owns the pad, the view and the timer through Qt's parent links; the pointers below only
    // refer to them.
    std::unique_ptr<QWidget> m_window;
    QWidget *m_pad = nullptr;
    BrowserView *m_ad = nullptr;
    QTimer *m_timer = nullptr;
    PromoStrip *m_strip = nullptr;
};

QTEST_MAIN(TestPromoStrip)
#include "tst_promostrip.moc"

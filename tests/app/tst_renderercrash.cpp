/*
 * Kills the process that renders the page and checks that the reader recovers or reports the loss.
 * Each test begins with page 1 of a small book on screen, takes the renderer's process id from a
 * RendererWatch and sends it a signal. The watch then counts the renderers started since, while an
 * ErrorBoxWatcher collects the messages shown. showsPage() decides whether a page has really
 * arrived, by asking the view for its text until it matches.
 */
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/rendererwatch.h"
#include "support/testmain.h"

#include <QLabel>
#include <QWebEnginePage>
#include <csignal>

// The reading view after its renderer died: killed by a signal, crashed, or killed again each
// time it comes back.

namespace {

// Small pages keep the expected text short: 5 * 24 = 120 letters make five full pages, and the
// status line counts 6 with the empty one.
constexpr qint32 Words = 24;
const QString LostPage = QStringLiteral("页面无法显示：浏览器的渲染进程已退出.");

// Five pages of 24 letters, each page of its own letter, and the empty sixth page that a text of
// an exact multiple of the page size ends with.
QByteArray fivePages()
{
    // Plain ASCII, so 24 bytes are 24 characters and the page breaks fall between the letters.
    QByteArray text;
    for (char letter = 'a'; letter <= 'e'; ++letter)
        text += QByteArray(Words, letter);
    return text;
}

QString pageText(qint32 page)
{
    // Holds for pages 1 to 5: page 3 gives 'a' + 2, a page of c.
    return QString(Words, QLatin1Char(char('a' + page - 1)));
}

QString statusOf(const Form1 &window)
{
    return window.findChild<QLabel *>(QStringLiteral("lPage"))->text();
}

} // namespace

class TestRendererCrash final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        const QString novel = m_reader->path(QStringLiteral("novel.txt"));
        QVERIFY(m_reader->writeFile(QStringLiteral("novel.txt"), fivePages()));
        QVERIFY(m_reader->writeConfig({QStringLiteral("Words=%1").arg(Words),
                                       QStringLiteral("File=") + novel, QStringLiteral("Page=1")}));
        m_reader->start();
        // The renderer must have delivered a page before a test kills it, or the test would meet a
        // view still loading.
        QVERIFY(showsPage(1));
    }

    void cleanup() { m_reader.reset(); }

    void thePageTurnAfterTheRendererDiedShowsThePage_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("duringAWrite");
        QTest::newRow("killed") << int(SIGKILL) << false;
        QTest::newRow("crashed") << int(SIGSEGV) << false;
        QTest::newRow("asked to end") << int(SIGTERM) << false;
        QTest::newRow("killed while a page is written") << int(SIGKILL) << true;
    }

    void thePageTurnAfterTheRendererDiedShowsThePage()
    {
        QFETCH(int, signal);
        QFETCH(bool, duringAWrite);
        ErrorBoxWatcher boxes;
        Form1 &window = m_reader->window();
        // Created while the first renderer is alive, so that first() names the process to kill and
        // started() counts only its successors.
        RendererWatch renderers(page());
        if (duringAWrite)
            window.bNextClick();
        // The signal follows the click without a return to the event loop, so the turn to page 2
        // is still unfinished when the renderer dies. A result of 0 means the signal was sent.
        QCOMPARE(::kill(pid_t(renderers.first()), signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(renderers.started(), size_t(1), 20000);

        // Clicked only after the replacement has started. The interrupted turn to page 2 still
        // counts, so this click leads to page 3 in that case and to page 2 otherwise.
        window.bNextClick();

        const qint32 shown = duringAWrite ? 3 : 2;
        QVERIFY(showsPage(shown));
        QCOMPARE(statusOf(window), QStringLiteral("当前是第 %1 页（共6页）").arg(shown));
        QCOMPARE(m_reader->config(ConfigKeys::Page), QString::number(shown));
        // Still one: the page turn used the replacement and started no further renderer.
        QCOMPARE(renderers.started(), size_t(1));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

    void theShownPageComesBackByItselfAfterTheRendererDied_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("killed") << int(SIGKILL);
        QTest::newRow("crashed") << int(SIGSEGV);
    }

    void theShownPageComesBackByItselfAfterTheRendererDied()
    {
        QFETCH(int, signal);
        ErrorBoxWatcher boxes;
        Form1 &window = m_reader->window();
        // Page 2 and not the first, so a view that came back at the start of the book would fail.
        window.bNextClick();
        QVERIFY(showsPage(2));
        RendererWatch renderers(page());
        QCOMPARE(::kill(pid_t(renderers.first()), signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(renderers.started(), size_t(1), 20000);

        // No click comes before this check; the view has to load the page again by itself.
        QVERIFY(showsPage(2));
        QCOMPARE(statusOf(window), QStringLiteral("当前是第 2 页（共6页）"));
        QCOMPARE(renderers.started(), size_t(1));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

    void aPageThatCannotBeWrittenIsReported()
    {
        ErrorBoxWatcher boxes;
        Form1 &window = m_reader->window();
        RendererWatch renderers(page());
        // Set before the first kill, so that the replacement is killed as well.
        renderers.killing = true;
        QCOMPARE(::kill(pid_t(renderers.first()), SIGKILL), 0);
        QVERIFY(renderers.settle());
        // The view asked for one new renderer (the engine may start more for that one load), gave
        // up and waits for the next page, starting nothing by itself.
        const size_t afterLoss = renderers.started();
        QTest::qWait(2000);
        QCOMPARE(renderers.started(), afterLoss);
        QVERIFY(boxes.texts().isEmpty());

        window.bNextClick();

        // The loss stayed silent until the reader asked for a page. The exact list also fails if
        // the message comes twice.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList{LostPage}, 20000);
        QCOMPARE(boxes.titles(), QStringList{applicationTitle()});
        QVERIFY(renderers.settle());
        QVERIFY(renderers.started() > afterLoss);
        // The page number moves on even though the page could not be shown, so the click below
        // leads to page 3.
        QCOMPARE(statusOf(window), QStringLiteral("当前是第 2 页（共6页）"));

        // Once a renderer may live again, the next page turn shows its page.
        renderers.killing = false;
        // Empties the list, so the last check sees only messages that come after the recovery.
        boxes.clear();
        window.bNextClick();
        QVERIFY(showsPage(3));
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("3"));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

private:
    QWebEnginePage *page() const { return engineOf(m_reader->window().wb()->viewWindow())->page(); }

    // A script sent to a renderer that has just died is never answered, so each try is short.
    [[nodiscard]] bool showsPage(qint32 number) const
    {
        const QString expected = ReaderFixture::shownForm(pageText(number));
        QElapsedTimer clock;
        clock.start();
        QString shown;
        while (clock.elapsed() < 30000) {
            // The '<no page>' text tells a document without a pre element from an empty page. The
            // title must fit as well, so matching text alone does not count as a finished page.
            shown = evalJs(m_reader->window().wb()->viewWindow(),
                           QStringLiteral("(function(){var p=document.querySelector('pre');"
                                          "return p?p.textContent:'<no page>';})()"),
                           1000)
                        .toString();
            if (shown == expected && m_reader->title() == m_reader->path("novel.txt"))
                return true;
            QTest::qWait(20);
        }
        qWarning() << "the view shows" << shown;
        return false;
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestRendererCrash)
#include "tst_renderercrash.moc"

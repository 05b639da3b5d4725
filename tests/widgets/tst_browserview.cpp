/*
 * Drives a real BrowserView through written pages, navigation and a served request, and reads the
 * outcome back with scripts run in the page. Each test gets a new view from init, already past its
 * load of about:blank, and cleanup destroys it, so no document, scroll position or timer reaches
 * the next test; the temporary folder belongs to the test object and is shared. After writePage
 * the tests poll with waitForJs until the new page answers as expected, and make their single
 * checks with evalJs only then.
 */
#include "support/glyphwidths.h"
#include "support/httpserver.h"
#include "support/webview.h"
#include "widgets/browserview.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A document taller than any view, its lines numbered so that each page is told apart.
QString tallPage(const QString &mark)
{
    QString lines;
    // Scrolling must get past 1000 pixels in a view 300 high, so 400 lines suffice once each is a
    // little over 3 pixels tall.
    for (int line = 0; line < 400; ++line)
        lines += mark + QString::number(line) + QLatin1Char('\n');
    return QStringLiteral("<html><body><pre id=t>") + lines +
           QStringLiteral("</pre></body></html>");
}

} // namespace

class TestBrowserView final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application; the attribute has to be set by
    // then for the web engine to share its OpenGL contexts.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // path() ends without a slash, so one is added. The picture and file tests write into this
        // same folder, which is what puts their files beside the program as the view sees it.
        m_view = std::make_unique<BrowserView>(m_dir.path() + QLatin1Char('/'));
        m_view->resize(400, 300);
        m_view->show();
        // Waiting for the blank document keeps its load from finishing in the middle of a test.
        // writeRightAfterNavigateWaitsForTheBlankDocument brings that overlap back on purpose.
        QSignalSpy loaded(m_view.get(), &BrowserView::loadFinished);
        m_view->Navigate(QStringLiteral("about:blank"));
        QVERIFY(loaded.wait(20000));
    }
    void cleanup() { m_view.reset(); }

    void writtenPageReplacesThePreviousOne()
    {
        m_view->writePage(QStringLiteral("<html><body><p id=a>first</p></body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                           QStringLiteral("first")),
                 QVariant(QStringLiteral("first")));
        m_view->writePage(QStringLiteral("<html><body><p id=b>second</p></body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                           QStringLiteral("second")),
                 QVariant(QStringLiteral("second")));
        // innerText leaves out hidden elements, so the matching text alone would not prove that
        // the first document is gone; the lookup by id does.
        QCOMPARE(
            evalJs(m_view->viewWindow(), QStringLiteral("document.getElementById('a') === null")),
            QVariant(true));
    }

    // Nothing waits between the two calls. If the text went into the old document, the blank one
    // would then replace it and waitForJs would run into its time-out.
    void writeRightAfterNavigateWaitsForTheBlankDocument()
    {
        m_view->Navigate(QStringLiteral("about:blank"));
        m_view->writePage(QStringLiteral("<html><body>after blank</body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                           QStringLiteral("after blank")),
                 QVariant(QStringLiteral("after blank")));
    }

    void aPageOfTwoMillionCharactersShows()
    {
        // Each of these characters takes three bytes in UTF-8, about 6 MB in all, which is beyond
        // the 2 MB that QWebEnginePage::setHtml can show.
        const QString text(2000000, QChar(0x4E2D));
        m_view->writePage(QStringLiteral("<html><body><pre>") + text +
                          QStringLiteral("</pre></body></html>"));
        // length counts UTF-16 units, and this character is one unit, so the numbers match
        // exactly. The -1 answers for a document that has no pre block yet, and the longer
        // time-out leaves room for parsing.
        QCOMPARE(waitForJs(m_view->viewWindow(),
                           QStringLiteral("document.querySelector('pre') ? "
                                          "document.querySelector('pre').textContent.length : -1"),
                           2000000, 60000),
                 QVariant(2000000));
    }

    void eachWrittenPageStartsAtItsTop()
    {
        QWidget *view = m_view->viewWindow();
        m_view->writePage(tallPage(QStringLiteral("first ")));
        QVERIFY(waitForJs(view, QStringLiteral("!!document.getElementById('t')"), true).toBool());
        // The first page has to be scrolled well down, or the final check for 0 would hold even if
        // the position were carried over.
        evalJs(view, QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
        QTRY_VERIFY(evalJs(view, QStringLiteral("window.scrollY")).toInt() > 1000);
        m_view->writePage(tallPage(QStringLiteral("second ")));
        // The first eight characters tell the pages apart: the old one gives "first 0" and a line
        // end, the new one "second 0".
        QCOMPARE(waitForJs(view,
                           QStringLiteral("document.getElementById('t').textContent.substr(0, 8)"),
                           QStringLiteral("second 0")),
                 QVariant(QStringLiteral("second 0")));
        // Once the engine has drawn a frame of it too.
        evalJs(view,
               QStringLiteral("new Promise(function (done) { requestAnimationFrame(done); })"));
        QCOMPARE(evalJs(view, QStringLiteral("window.scrollY")).toInt(), 0);
    }

    // The page's text sits in a pre block, whose family is the engine's fixed font.
    void quotesDashesAndEllipsesAreAsWideAsAChineseCharacter_data()
    {
        // The tags stay open, and the HTML parser closes them at the end of the body; this lets a
        // row swap pre for p without a matching end tag.
        QTest::addColumn<QString>("element");
        QTest::newRow("pre block, the fixed font")
            << QStringLiteral("<pre id=t style='font-size:14px'>");
        QTest::newRow("standard font") << QStringLiteral("<p id=t style='font-size:14px'>");
        QTest::newRow("sans-serif")
            << QStringLiteral("<p id=t style='font-size:14px;font-family:sans-serif'>");
        QTest::newRow("serif") << QStringLiteral(
            "<p id=t style='font-size:14px;font-family:serif'>");
    }
    void quotesDashesAndEllipsesAreAsWideAsAChineseCharacter()
    {
        QFETCH(QString, element);
        const QString text = QStringLiteral("中“”…—");
        m_view->writePage(QStringLiteral("<html><body>") + element + text +
                          QStringLiteral("</body></html>"));
        QWidget *view = m_view->viewWindow();
        QVERIFY(waitForJs(view, QStringLiteral("!!document.getElementById('t')"), true).toBool());
        const QVariantList widths = characterWidths(view, QStringLiteral("#t"), int(text.size()));
        // The first character is the yardstick for the others, so it is checked first: a
        // full-width character at 14px is 14 pixels wide, with a pixel of tolerance either way.
        // The test for an empty list must come before widths[0] is read.
        QVERIFY2(!widths.isEmpty() && widths[0].toDouble() > 13 && widths[0].toDouble() < 15,
                 "中 is not 14 px wide at 14px");
        const QStringList faults = narrowerThanTheFirst(text, widths);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }

    void theEnginesOwnPagesSpeakChinese()
    {
        // Listening on port 0 yields a free port; once it is closed nobody answers there, so the
        // engine shows its own error page.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QSignalSpy loaded(m_view.get(), &BrowserView::loadFinished);
        m_view->Navigate(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(loaded.wait(20000));
        const QString script = QStringLiteral("document.body ? document.body.innerText : ''");
        QString shown;
        // The text is read again until it matches, because the error page may fill in after
        // loadFinished. The assignment keeps the last text for the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT((shown = evalJs(m_view->viewWindow(), script).toString())
                                      .contains(QStringLiteral("无法访问此网站")),
                                  qPrintable(shown), 20000);
    }

    void requestsAskForChineseText()
    {
        HttpServer server;
        QVERIFY(server.isListening());
        server.setPage(QStringLiteral("/"), "<html><body>served</body></html>");
        QSignalSpy loaded(m_view.get(), &BrowserView::loadFinished);
        m_view->Navigate(server.url() + QLatin1Char('/'));
        QVERIFY(loaded.wait(20000));
        QCOMPARE(server.requestHeaders().size(), 1);
        // HttpServer stores the header block without its last line end, so one is added in case
        // Accept-Language is the last line. The line ends on both sides of the pattern demand the
        // bare value, with no further languages or weights.
        QVERIFY2(
            (server.requestHeaders().first() + "\r\n").contains("\r\nAccept-Language: zh-CN\r\n"),
            server.requestHeaders().first().constData());
        QCOMPARE(evalJs(m_view->viewWindow(), QStringLiteral("navigator.language")),
                 QVariant(QStringLiteral("zh-CN")));
    }

    // The document passes into the page as a script literal: what would end or bend one
    // arrives as written.
    void everyCharacterOfThePageArrivesAsWritten_data()
    {
        // text is HTML source and shown is the textContent expected after parsing, so the two
        // differ where the parser itself changes something: it turns CR LF and a lone CR into LF,
        // and &lt; into a less-than sign. A new row must not start with a line end, since the
        // parser drops one directly after a pre tag.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The text is a\b\\n; put unescaped into a script literal, \b would become a backspace and
        // the double backslash a single one.
        QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\n") << QStringLiteral("a\\b\\\\n");
        QTest::newRow("single and double quotes")
            << QStringLiteral("'\"'") << QStringLiteral("'\"'");
        QTest::newRow("line ends")
            << QStringLiteral("a\r\nb\rc\nd") << QStringLiteral("a\nb\nc\nd");
        // Before ECMAScript 2019 these two characters ended a line inside a string literal and
        // made it a syntax error.
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("a literal's closing and a script end tag")
            << QStringLiteral("');x('&lt;/script&gt;") << QStringLiteral("');x('</script>");
        // Both characters are surrogate pairs in UTF-16, which must not be split or escaped by
        // halves.
        QTest::newRow("characters beyond the basic plane")
            << QStringLiteral("\U0001F600\U00020000") << QStringLiteral("\U0001F600\U00020000");
    }
    void everyCharacterOfThePageArrivesAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        m_view->writePage(QStringLiteral("<html><body><pre id=t>") + text +
                          QStringLiteral("</pre></body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(),
                           QStringLiteral("document.getElementById('t') ? "
                                          "document.getElementById('t').textContent : null"),
                           shown),
                 QVariant(shown));
    }

    void theOldPagesTimersEndWithIt()
    {
        m_view->writePage(QStringLiteral("<html><body>ticking<script>var "
                                         "n=0;setInterval(function(){document.title='t'+(++n);},5);"
                                         "</script></body></html>"));
        // A title longer than one character, such as t1, shows that the timer has really fired
        // before the page is replaced.
        QVERIFY(waitForJs(m_view->viewWindow(), QStringLiteral("document.title.length > 1"), true)
                    .toBool());
        m_view->writePage(
            QStringLiteral("<html><head><title>quiet</title></head><body>still</body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                           QStringLiteral("still")),
                 QVariant(QStringLiteral("still")));
        // A surviving 5 ms timer would have some twenty chances in this time to overwrite the
        // title.
        QTest::qWait(100);
        QCOMPARE(evalJs(m_view->viewWindow(), QStringLiteral("document.title")),
                 QVariant(QStringLiteral("quiet")));
    }

    void longLinesInAPreBlockWrapAtItsWidth()
    {
        // word-wrap has no effect while a pre block keeps its default white-space, so the wrapping
        // tested here has to come from the view and not from this page.
        m_view->writePage(QStringLiteral("<html><head><style>pre{word-wrap:break-word;width:100px;"
                                         "line-height:20px;}</style></head><body><pre>") +
                          QString(200, QLatin1Char('w')) + QStringLiteral("</pre></body></html>"));
        QWidget *view = m_view->viewWindow();
        QVERIFY(waitForJs(view, QStringLiteral("!!document.querySelector('pre')"), true).toBool());
        // At 20 pixels a line, more than 100 pixels means at least six lines.
        QVERIFY(evalJs(view, QStringLiteral("document.querySelector('pre').offsetHeight")).toInt() >
                100);
        // An unbroken line would overflow the block and raise scrollWidth above its 100 pixels.
        QVERIFY(evalJs(view, QStringLiteral("document.querySelector('pre').scrollWidth")).toInt() <=
                100);
    }

    void filePicturesBesideTheProgramLoad()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = m_dir.filePath(QStringLiteral("a picture.jpg"));
        QVERIFY(picture.save(path));
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        m_view->writePage(QStringLiteral("<html><body><img id=p src='%1'></body></html>").arg(url));
        // complete also turns true for a picture that failed to load, but naturalWidth is then 0;
        // only a decoded picture gives 8.
        QCOMPARE(waitForJs(m_view->viewWindow(),
                           QStringLiteral("(function(){var p=document.getElementById('p');"
                                          "return !!p && p.complete && p.naturalWidth;})()"),
                           8),
                 QVariant(8));
    }

    // The page's pictures come from the program's folder, but its scripts read no file.
    void scriptsOfTheWrittenPageCannotReadLocalFiles_data()
    {
        QTest::addColumn<QString>("read");
        // Both rows leave their outcome in the title. A refused synchronous request throws from
        // send and lands in the catch, while a refused fetch rejects its promise later and reaches
        // the second handler.
        QTest::newRow("XMLHttpRequest")
            << u"try{var r=new XMLHttpRequest();r.open('GET',u,false);r.send();"
               "document.title='read:'+r.responseText;}catch(e){document.title='refused';}"_s;
        QTest::newRow("fetch") << u"fetch(u).then(function(r){return r.text();}).then("
                                  "function(t){document.title='read:'+t;},"
                                  "function(){document.title='refused';});"_s;
    }

    void scriptsOfTheWrittenPageCannotReadLocalFiles()
    {
        QFETCH(QString, read);
        QFile secret(m_dir.filePath(QStringLiteral("secret.txt")));
        // The file must exist with its content, or the refusal could merely mean that there was
        // nothing to read.
        QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("hidden") == 6);
        secret.close();
        const QString url = QUrl::fromLocalFile(secret.fileName()).toString(QUrl::FullyEncoded);
        // Both values go in by one arg call, so a percent sequence in the encoded URL is not taken
        // for a place marker.
        m_view->writePage(QStringLiteral("<html><body><script>var u='%1';%2</script></body></html>")
                              .arg(url, read));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.title"),
                           QStringLiteral("refused")),
                 QVariant(QStringLiteral("refused")));
    }

    void aBackgroundPictureBesideTheProgramLoads()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // PNG is lossless, which the comparison for exactly this blue relies on.
        const QString path = m_dir.filePath(QStringLiteral("back.png"));
        QVERIFY(picture.save(path));
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        m_view->writePage(
            QStringLiteral("<html><body style='background-image:url(%1)'>x</body></html>")
                .arg(url));
        // The picture is on screen once the view's pixels turn its colour.
        QElapsedTimer clock;
        clock.start();
        // An invalid colour equals no real one, so the loop grabs the view at least once.
        QColor seen;
        while (clock.elapsed() < 20000 && seen != QColor(Qt::blue)) {
            QTest::qWait(50);
            // In a view of 400 by 300 this is the point 200, 290: far from the x at the top left,
            // where only the repeated background shows.
            seen = m_view->grab().toImage().pixelColor(m_view->width() / 2, m_view->height() - 10);
        }
        QCOMPARE(seen, QColor(Qt::blue));
    }

    void bodyMarkupIsReadOrEmpty()
    {
        // The comments in head and body never show in innerText, so finding one and missing the
        // other proves that the answer is markup, and of the body alone.
        m_view->writePage(QStringLiteral(
            "<html><head><!--head--></head><body><!--mark--><b>x</b></body></html>"));
        QVERIFY(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                          QStringLiteral("x")) == QVariant(QStringLiteral("x")));
        QString markup;
        // A flag of its own marks the answer, since an empty string could be one too.
        bool answered = false;
        m_view->readBodyMarkup([&](const QString &text) {
            markup = text;
            answered = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
        QVERIFY(markup.startsWith(QLatin1String("<body")));
        QVERIFY(markup.contains(QLatin1String("<!--mark-->")));
        QVERIFY(!markup.contains(QLatin1String("<!--head-->")));
    }

    void theEnginesWidgetsDescendFromTheViewWindow()
    {
        QWidget *window = m_view->viewWindow();
        // A web engine view passes its focus to an inner widget that takes the input; isAncestorOf
        // also requires that widget to be in the same window.
        QWidget *proxy = window->focusProxy();
        QVERIFY(proxy);
        QVERIFY(proxy != window);
        QVERIFY(window->isAncestorOf(proxy));
    }

private:
    // Declared before the view, so the folder is removed only after the view is gone. It outlives
    // the single test, so tests that add files need names that do not clash.
    QTemporaryDir m_dir;
    std::unique_ptr<BrowserView> m_view;
};

QTEST_MAIN(TestBrowserView)
#include "tst_browserview.moc"

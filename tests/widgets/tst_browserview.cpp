#include "support/webview.h"
#include "widgets/browserview.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestBrowserView final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_view = std::make_unique<BrowserView>(m_dir.path() + QLatin1Char('/'));
        m_view->resize(400, 300);
        m_view->show();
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
        QCOMPARE(
            evalJs(m_view->viewWindow(), QStringLiteral("document.getElementById('a') === null")),
            QVariant(true));
    }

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
        const QString text(2000000, QChar(0x4E2D));
        m_view->writePage(QStringLiteral("<html><body><pre>") + text +
                          QStringLiteral("</pre></body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(),
                           QStringLiteral("document.querySelector('pre') ? "
                                          "document.querySelector('pre').textContent.length : -1"),
                           2000000, 60000),
                 QVariant(2000000));
    }

    void theOldPagesTimersEndWithIt()
    {
        m_view->writePage(QStringLiteral("<html><body>ticking<script>var "
                                         "n=0;setInterval(function(){document.title='t'+(++n);},5);"
                                         "</script></body></html>"));
        QVERIFY(waitForJs(m_view->viewWindow(), QStringLiteral("document.title.length > 1"), true)
                    .toBool());
        m_view->writePage(
            QStringLiteral("<html><head><title>quiet</title></head><body>still</body></html>"));
        QCOMPARE(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                           QStringLiteral("still")),
                 QVariant(QStringLiteral("still")));
        QTest::qWait(100);
        QCOMPARE(evalJs(m_view->viewWindow(), QStringLiteral("document.title")),
                 QVariant(QStringLiteral("quiet")));
    }

    void longLinesInAPreBlockWrapAtItsWidth()
    {
        m_view->writePage(QStringLiteral("<html><head><style>pre{word-wrap:break-word;width:100px;"
                                         "line-height:20px;}</style></head><body><pre>") +
                          QString(200, QLatin1Char('w')) + QStringLiteral("</pre></body></html>"));
        QWidget *view = m_view->viewWindow();
        QVERIFY(waitForJs(view, QStringLiteral("!!document.querySelector('pre')"), true).toBool());
        QVERIFY(evalJs(view, QStringLiteral("document.querySelector('pre').offsetHeight")).toInt() >
                100);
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
        QCOMPARE(waitForJs(m_view->viewWindow(),
                           QStringLiteral("(function(){var p=document.getElementById('p');"
                                          "return !!p && p.complete && p.naturalWidth;})()"),
                           8),
                 QVariant(8));
    }

    void bodyMarkupIsReadOrEmpty()
    {
        m_view->writePage(QStringLiteral(
            "<html><head><!--head--></head><body><!--mark--><b>x</b></body></html>"));
        QVERIFY(waitForJs(m_view->viewWindow(), QStringLiteral("document.body.innerText"),
                          QStringLiteral("x")) == QVariant(QStringLiteral("x")));
        QString markup;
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
        QWidget *proxy = window->focusProxy();
        QVERIFY(proxy);
        QVERIFY(proxy != window);
        QVERIFY(window->isAncestorOf(proxy));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BrowserView> m_view;
};

QTEST_MAIN(TestBrowserView)
#include "tst_browserview.moc"

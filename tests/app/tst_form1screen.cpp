/*
 * Sends real mouse and key events to the reader's window and asks the page in its web view,
 * through JavaScript, what came of them. init() brings a long novel on screen and waits until its
 * text is there, because the scripts need a finished document. The engine answers in its own time,
 * so results are mostly polled with waitForJs and not read once. The tests of the strip and of the
 * labels start a second reader, as they need another address or a window without a book.
 */
#include "readerfixture.h"
#include "support/glyphwidths.h"
#include "support/httpserver.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QLabel>
#include <QMenu>

// What the reader meets on screen: where a page starts, how wide its punctuation is, what a
// right-click leaves behind, and whether the labels show their whole text.

namespace {

// Numbered lines of Chinese text, far taller than the view on every page.
QByteArray novel(int lines)
{
    // The line number makes lines differ in length. At 600 lines the text has 14292 characters, so
    // with Words=6000 there is a next page to turn to.
    QString text;
    for (int line = 0; line < lines; ++line)
        text += QStringLiteral("第%1行　天地玄黄宇宙洪荒日月盈昃辰宿列张\r\n").arg(line + 1);
    return text.toUtf8();
}

const QString ScrollY = QStringLiteral("window.scrollY");
// The document written from now on is a new one: its root element has no mark.
const QString MarkDocument = QStringLiteral("document.documentElement.dataset.old = '1'");
// Both halves are needed: the old document has a pre element too, and a new one lacks the mark
// even before its text has arrived.
const QString NewDocumentShown = QStringLiteral(
    "!!document.querySelector('pre') && document.documentElement.dataset.old === undefined");
// Waits for the engine's next frame.
const QString NextFrame =
    QStringLiteral("new Promise(function (done) { requestAnimationFrame(done); })");

// The ways in which the tests have a page written anew; for each the scroll position must return
// to the top.
enum class Redraw
{
    PageTurn,
    OtherFile,
    Settings
};

} // namespace

class TestForm1Screen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // An address as long as the vendor's, and still nobody listening there.
        m_reader->vendorUrl = QStringLiteral("http://127.0.0.1:9/www.kavrin.example");
        // The files and the configuration must exist before start(), which opens the novel at page
        // 1. The address is likewise set beforehand, since the first caption shows it.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/novel.txt"), novel(600)));
        QVERIFY(m_reader->writeFile(QStringLiteral("books/other.txt"), novel(300)));
        QVERIFY(m_reader->writeConfig({QStringLiteral("File=") + novelPath(),
                                       QStringLiteral("Page=1"), QStringLiteral("Words=6000")}));
        Form1 &window = m_reader->start();
        // The tests send keys and clicks, so none begins before the window is really the active
        // one.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(
            waitForJs(view(), QStringLiteral("!!document.querySelector('pre')"), true).toBool());
    }
    void cleanup() { m_reader.reset(); }

    void eachPageStartsAtItsTop_data()
    {
        QTest::addColumn<Redraw>("redraw");
        QTest::newRow("the next page") << Redraw::PageTurn;
        QTest::newRow("another file opened at its first page") << Redraw::OtherFile;
        QTest::newRow("the same page redrawn after the settings") << Redraw::Settings;
    }
    void eachPageStartsAtItsTop()
    {
        QFETCH(Redraw, redraw);
        Form1 &window = m_reader->window();
        evalJs(view(), QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
        // Proves that the view has left the top. Without this the final 0 could mean that the page
        // never scrolled.
        QTRY_VERIFY(evalJs(view(), ScrollY).toInt() > 1000);
        // The old document is marked before the redraw, so that the wait below cannot be met by
        // the page that is being replaced.
        evalJs(view(), MarkDocument);
        switch (redraw) {
        case Redraw::PageTurn:
            window.bNextClick();
            break;
        case Redraw::OtherFile:
            window.ShowPage(m_reader->path(QStringLiteral("books/other.txt")), 1);
            break;
        case Redraw::Settings:
            window.RefreshPage();
            break;
        }
        QVERIFY(waitForJs(view(), NewDocumentShown, true).toBool());
        // One frame passes before the position is read, so the check does not look at a page that
        // has yet to be drawn.
        evalJs(view(), NextFrame);
        QCOMPARE(evalJs(view(), ScrollY).toInt(), 0);
    }

    // Tests run under LC_ALL=C.UTF-8, where the engine's own fixed font is a Latin one.
    void quotesDashesAndEllipsesAreAsWideAsAChineseCharacter()
    {
        // The first character is the yardstick for the six that follow, so it must stay in front.
        const QString text = QStringLiteral("中“”……——");
        QVERIFY(m_reader->writeFile(QStringLiteral("books/quotes.txt"), text.toUtf8()));
        m_reader->window().ShowPage(m_reader->path(QStringLiteral("books/quotes.txt")), 1);
        QCOMPARE(m_reader->waitForPage(text + QLatin1Char('\n')), text + QLatin1Char('\n'));
        const QVariantList widths =
            characterWidths(view(), QStringLiteral("pre"), int(text.size()));
        // The width of the yardstick is checked first, and an empty result is caught before
        // widths[0] is read. If the yardstick itself were narrow, equally narrow punctuation would
        // pass the comparison below.
        QVERIFY2(!widths.isEmpty() && widths[0].toDouble() > 13 && widths[0].toDouble() < 15,
                 "中 is not 14 px wide at 14px");
        const QStringList faults = narrowerThanTheFirst(text, widths);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }

    // The rig sees a drag: moving the pointer up with the left button held scrolls the text up.
    void aLeftDragScrollsTheText()
    {
        QVERIFY(scrollTo300());
        const QPoint centre = viewCentre();
        // The page stands at 300 and the pointer goes up by 150, so the text must end at 450.
        // Events go to the window's handle, hence the point is in window coordinates.
        QTest::mousePress(windowHandle(), Qt::LeftButton, {}, centre);
        QTest::mouseMove(windowHandle(), centre - QPoint(0, 150));
        // The engine may report a move of its own at the press, before the drag's move arrives:
        // the scroll is waited for, not the first move.
        const int scrolled = waitForJs(view(), ScrollY, 450).toInt();
        // The button is released before the comparison, because a failing check returns at once
        // and would leave it pressed.
        QTest::mouseRelease(windowHandle(), Qt::LeftButton, {}, centre - QPoint(0, 150));
        QCOMPARE(scrolled, 450);
    }

    void aRightClickLeavesNoDragBehind_data()
    {
        QTest::addColumn<bool>("chooseEntry");
        QTest::newRow("menu closed without a choice") << false;
        QTest::newRow("the sidebar entry chosen") << true;
    }
    void aRightClickLeavesNoDragBehind()
    {
        QFETCH(bool, chooseEntry);
        QVERIFY(scrollTo300());
        const QPoint centre = viewCentre();
        QMenu *menu = m_reader->window().popupMenu();
        bool menuSeen = false;
        // Set up before the click, so that it is there when the menu opens. It closes the menu in
        // both cases: by the entry's key L, or without a choice.
        const auto watch = whenPopup<QMenu>([&](QMenu *shown) {
            menuSeen = shown == menu;
            if (chooseEntry)
                QTest::keyClick(shown, Qt::Key_L);
            else
                shown->close();
        });
        QTest::mousePress(windowHandle(), Qt::RightButton, {}, centre);
        QTest::mouseRelease(windowHandle(), Qt::RightButton, {}, centre);
        QTRY_VERIFY(menuSeen);
        // The pointer moves below must reach the page, which they would not do while a popup still
        // takes the mouse.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        const auto *sidebar = m_reader->window().findChild<QWidget *>(QStringLiteral("Panel4"));
        // Choosing the entry hides the sidebar; closing the menu leaves it visible.
        QTRY_COMPARE(sidebar->isVisible(), !chooseEntry);

        // Taken again, since the view may have changed place or size once the sidebar is hidden.
        const QPoint at = viewCentre();
        QTest::mouseMove(windowHandle(), at);
        // Two moves with no button held, the second 150 higher. A drag left behind would take the
        // page from 300 to 450.
        QTest::mouseMove(windowHandle(), at - QPoint(0, 150));
        // The page must have seen both moves before its position is read, or an unchanged 300
        // would prove nothing.
        QVERIFY(waitForMoves(2));
        QCOMPARE(evalJs(view(), ScrollY).toInt(), 300);
        QCOMPARE(evalJs(view(), QStringLiteral("document.body.style.cursor")), QVariant(QString()));
    }

    // The strip's page gets the same word that the right button is up.
    void aRightClickInTheStripEndsThePressInItsPage()
    {
        // Declared before the reader so that it is destroyed after it and can answer for as long
        // as the reader runs.
        HttpServer server;
        QVERIFY(server.isListening());
        // The body fills the height of the view, so a release at its centre lands on it. The
        // handler puts the button's number in the title, where 2 is the right button in the DOM.
        server.setPage(QStringLiteral("/PushInfo/S/Line/"),
                       "<html><body style='margin:0;height:100vh' "
                       "onmouseup=\"document.title='up '+event.button\"><p>广告</p><!--显示成功-->"
                       "</body></html>");
        ReaderFixture reader;
        reader.vendorUrl = server.url();
        Form1 &window = reader.start();
        QWidget *strip = window.ad()->viewWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget *>(QStringLiteral("pad"))->isVisible(),
                                 20000);
        // The click waits until the page has loaded; before that its handler might not be there to
        // note the release.
        QVERIFY(waitForJs(strip, QStringLiteral("document.readyState"),
                          QStringLiteral("complete")) == QVariant(QStringLiteral("complete")));
        bool menuSeen = false;
        const auto watch = whenPopup<QMenu>([&](QMenu *shown) {
            menuSeen = shown == window.popupMenu();
            shown->close();
        });
        const QPoint centre = strip->mapTo(&window, strip->rect().center());
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, centre);
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, centre);
        QTRY_VERIFY(menuSeen);
        QCOMPARE(waitForJs(strip, QStringLiteral("document.title"), QStringLiteral("up 2")),
                 QVariant(QStringLiteral("up 2")));
    }

    void labelsShowTheirWholeText_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint32>("page");
        QTest::newRow("first caption with the vendor's address") << QStringLiteral("lPage") << 0;
        // The largest value a qint32 can hold gives the longest positive page number the label may
        // have to show.
        QTest::newRow("status text of a large page number")
            << QStringLiteral("lPage") << qint32(2147483647);
        QTest::newRow("program name and version") << QStringLiteral("Label1") << 0;
    }
    void labelsShowTheirWholeText()
    {
        QFETCH(QString, label);
        QFETCH(qint32, page);
        // A reader that has shown no file yet keeps its first caption.
        ReaderFixture reader;
        // The address comes from init(), so the first caption is measured with one of realistic
        // length.
        reader.vendorUrl = m_reader->vendorUrl;
        Form1 &window = reader.start();
        // Page 0 stands for a window that has been given no book. Either way the caption is
        // checked first, so that the measurements below apply to the text meant.
        if (page != 0) {
            QVERIFY(reader.writeFile(QStringLiteral("a.txt"), "a"));
            window.ShowPage(reader.path(QStringLiteral("a.txt")), page);
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("lPage"))
                        ->text()
                        .contains(QString::number(page)));
        } else if (label == QLatin1String("lPage")) {
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("lPage"))
                        ->text()
                        .endsWith(reader.vendorUrl));
        }
        const QLabel *shown = window.findChild<QLabel *>(label);
        const QFontMetrics metrics(shown->font());
        // Compares the label's size with what its own font needs for the text, as a label that is
        // too small cuts its text without an error.
        QVERIFY2(shown->width() >= metrics.horizontalAdvance(shown->text()),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(shown->width())
                                .arg(metrics.horizontalAdvance(shown->text()))));
        QVERIFY2(shown->height() >= metrics.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(shown->height()).arg(metrics.height())));
        // Wholly within the bottom bar and covered by nothing there.
        const auto *bar = window.findChild<QWidget *>(QStringLiteral("Panel3"));
        const QRect inBar(shown->mapTo(bar, QPoint(0, 0)), shown->size());
        QVERIFY2(bar->rect().contains(inBar), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(inBar.x())
                                                             .arg(inBar.y())
                                                             .arg(inBar.width())
                                                             .arg(inBar.height())));
        // childAt() returns the topmost child at a point, so a widget lying over one of these
        // corners is found. bottomRight() is still inside the rectangle, as QRect counts its last
        // pixel.
        for (const QPoint corner : {inBar.topLeft(), inBar.bottomRight()})
            QCOMPARE(bar->childAt(corner), shown);
        if (label == QLatin1String("lPage")) {
            const auto *pageBar = window.findChild<QWidget *>(QStringLiteral("Panel7"));
            // The point is one past the label's right edge, so that edge stays in place however
            // wide the caption is. The way leads through the window because mapTo() accepts only a
            // parent of the widget.
            QCOMPARE(pageBar->mapFrom(&window, shown->mapTo(&window, QPoint(shown->width(), 0))),
                     QPoint(193, 11));
        }
    }

private:
    QString novelPath() const { return m_reader->path(QStringLiteral("books/novel.txt")); }
    QWidget *view() const { return m_reader->window().wb()->viewWindow(); }
    QWindow *windowHandle() const { return m_reader->window().windowHandle(); }

    // Scrolls the page to 300 and counts the pointer moves the page sees from then on.
    [[nodiscard]] bool scrollTo300() const
    {
        // Counting starts at zero in the page's own window object, so the count is lost when the
        // page is written anew. Call this again after a redraw.
        evalJs(view(),
               QStringLiteral("window.__moves = 0; document.addEventListener('mousemove',"
                              " function () { ++window.__moves; }); window.scrollTo(0, 300)"));
        return waitForJs(view(), ScrollY, 300).toInt() == 300;
    }

    // Computed at each call in window coordinates, the ones QTest needs for events sent to the
    // window's handle.
    QPoint viewCentre() const
    {
        return view()->mapTo(&m_reader->window(), view()->rect().center());
    }

    bool waitForMoves(int count) const
    {
        // At least the count and not exactly it, since the engine may add moves of its own. Needs
        // scrollTo300() first, which installs the counter.
        return waitForJs(view(), QStringLiteral("window.__moves >= %1").arg(count), true).toBool();
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestForm1Screen)
#include "tst_form1screen.moc"

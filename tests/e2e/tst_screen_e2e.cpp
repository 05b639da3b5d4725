/*
 * Gives each test its own directory, X server and novel, runs the real reader there, and judges it
 * by screenshots, window lists and the values it writes to its config. init() builds the
 * surroundings and startWith() launches the process, so a test calls startWith() before it touches
 * m_reader. Input goes through xdotool and takes effect some time later, so most checks poll with
 * a time-out instead of looking once. cleanup() then takes everything down, the reader first.
 */
#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/readerscreen.h"
#include "e2e/screenimages.h"
#include "e2e/virtualdisplay.h"

#include <QTest>

// What the reader meets on screen, on a real X server driven by real input: where a page
// starts, what a right-click leaves behind, and the status label's whole text.

namespace {

using namespace ReaderLayout;
// The page buttons' panel of the bottom bar; the status label's right edge is at 193 in it.
constexpr int PageBarLeft = Width - 379;
constexpr int BottomBarTop = Height - BarHeight;
// Works out to Width - 186, in window coordinates.
constexpr int LabelRight = PageBarLeft + 193;

// Both limits are milliseconds and mere ceilings: a wait ends as soon as its condition holds, so
// only a failing run takes this long.
constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

// A missing title becomes a text that equals no novel path, so the wait in startWith() simply goes
// on.
QString title(const ReaderProcess &reader)
{
    return reader.title().value_or(QStringLiteral("<no window>"));
}

} // namespace

class TestScreenE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QString error;
        m_app = std::make_unique<AppDirectory>();
        m_display = std::make_unique<VirtualDisplay>();
        // The && stops at the first failure, so a failed create() is not followed by a server
        // start that could overwrite its message.
        QVERIFY2(m_app->create(false, &error) && m_display->start(&error), qPrintable(error));
        m_novel = m_app->path(QStringLiteral("小说.txt"));
        QVERIFY(writeNovel(m_novel));
    }
    void cleanup()
    {
        // The reader was built from the display and runs in the directory, so it has to go before
        // either. Resetting an empty pointer does nothing, which covers a test that never launched
        // a reader.
        m_reader.reset();
        m_display.reset();
        m_app.reset();
    }

    void thePageAfterATurnStartsAtItsTop()
    {
        QVERIFY(startWith({QStringLiteral("File=") + m_novel, QStringLiteral("Page=1")}));
        const QImage top = settledArea(*m_reader, PageText);
        QVERIFY2(!top.isNull(), "the first page never showed text");
        // The keys go to the page once it holds the focus.
        m_display->click(m_reader->window(), ReadingView.center());
        m_display->keys(m_reader->window(), {QStringLiteral("End")});
        // The view must really have left the top here, or the turned page would begin at its top
        // without proving anything.
        QVERIFY2(!settledArea(*m_reader, PageText, top).isNull(), "End did not scroll the page");

        m_display->keys(m_reader->window(), {QStringLiteral("Right")});
        // The picture alone cannot tell a new page from the old one scrolled; the stored page
        // number can.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->config(QStringLiteral("Page")),
                                  std::optional(QStringLiteral("2")), ScreenTimeout);
        const QImage turned = settledArea(*m_reader, PageText, top);
        QVERIFY2(!turned.isNull(), "the second page never showed");
        // Home shows where the top is. If the turned page already stood there, the key changes
        // nothing and both pictures match pixel for pixel.
        m_display->keys(m_reader->window(), {QStringLiteral("Home")});
        const QImage home = settledArea(*m_reader, PageText);
        QVERIFY(!home.isNull());
        QCOMPARE(differingPixels(home, turned), 0);
    }

    void aLeftDragScrollsTheText()
    {
        QVERIFY(startWith({QStringLiteral("File=") + m_novel, QStringLiteral("Page=1")}));
        const QImage before = settledArea(*m_reader, PageText);
        QVERIFY2(!before.isNull(), "the page never showed text");
        pointTo(ReadingView.center());
        // Press, move and release are separate commands, so the pointer travels with the button
        // down; click() would do both at one spot.
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        pointTo(ReadingView.center() - QPoint(0, 150));
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QVERIFY2(!settledArea(*m_reader, PageText, before).isNull(), "the drag scrolled nothing");
    }

    void aRightClickLeavesNoDragBehind_data()
    {
        QTest::addColumn<QString>("menuKey");
        QTest::newRow("menu closed without a choice") << QStringLiteral("Escape");
        QTest::newRow("the sidebar entry chosen") << QStringLiteral("l");
    }
    void aRightClickLeavesNoDragBehind()
    {
        QFETCH(QString, menuKey);
        QVERIFY(startWith({QStringLiteral("File=") + m_novel, QStringLiteral("Page=1")}));
        QVERIFY2(!settledArea(*m_reader, PageText).isNull(), "the page never showed text");
        m_display->click(m_reader->window(), ReadingView.center(), 3);
        // The popup counts as a window of its own. The key has to wait for it, since it is sent
        // without choosing a window.
        QTRY_COMPARE_WITH_TIMEOUT(m_reader->otherWindows().size(), 1, ScreenTimeout);
        m_display->keys(0, {menuKey});
        QTRY_COMPARE_WITH_TIMEOUT(m_reader->otherWindows(), QList<WindowId>(), ScreenTimeout);
        // Taken anew once the menu has gone, so that whatever the choice itself changed on screen
        // does not count as movement.
        const QImage before = settledArea(*m_reader, PageText);
        QVERIFY(!before.isNull());

        pointTo(ReadingView.center() - QPoint(0, 150));
        // Success here means that the wait runs its full two seconds; a single differing pixel
        // ends it early as a failure.
        const bool moved = QTest::qWaitFor(
            [&] { return differingPixels(m_reader->screenshot().copy(PageText), before) > 0; },
            2000);
        QVERIFY2(!moved, "the text followed the pointer with no button held");
    }

    // Before any page the label shows "官方网站：" and the vendor's address, wider than the 193
    // pixels left of its right edge, in a font taller than 12 pixels.
    void theStatusLabelShowsItsWholeFirstCaption()
    {
        QVERIFY(startWith({}));
        // Without a config startWith() waits for no title, so the appearance of this key serves as
        // the sign that the reader is up.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->config(QStringLiteral("Words")).has_value(), StartTimeout);
        // Beyond the label's panel to the left, and below a 12 pixel line from its top at 11.
        const QRect beyondPanel{PageBarLeft - 40, BottomBarTop + 11, 40, 17};
        // From row 23 of the bar, 11 + 12, down to its last row, and 193 pixels wide.
        const QRect belowTwelve{PageBarLeft, BottomBarTop + 11 + 12, LabelRight - PageBarLeft,
                                BarHeight - 11 - 12};
        // Dark pixels here mean that the caption runs on past the panel's left edge. This check
        // waits for the painting, so the next one can look just once.
        QVERIFY(QTest::qWaitFor(
            [&] { return darkPixels(m_reader->screenshot().copy(beyondPanel)) > 0; },
            ScreenTimeout));
        QVERIFY(darkPixels(m_reader->screenshot().copy(belowTwelve)) > 0);
    }

private:
    // With entries given, returns true only once the title is m_novel, so File must name that
    // novel. With an empty list no config is written and success means just that the process
    // started; the caller then waits for a sign of its own.
    [[nodiscard]] bool startWith(const QStringList &config)
    {
        QString error;
        if (!config.isEmpty() && !m_app->writeConfig(config))
            return false;
        // Stored before the start, so cleanup() also disposes of a reader whose start failed.
        m_reader = std::make_unique<ReaderProcess>(*m_display);
        if (!m_reader->start(*m_app, ReaderProcess::Network::Host, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (config.isEmpty())
            return true;
        return QTest::qWaitFor([&] { return title(*m_reader) == m_novel; }, StartTimeout);
    }

    // The result is dropped, so a failed command shows only in the check that follows it.
    void xdotool(const QStringList &arguments) const { m_display->xdotool(arguments); }

    void pointTo(QPoint inWindow) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(m_reader->window()), QString::number(inWindow.x()),
                 QString::number(inWindow.y())});
    }

    // Declared in order of dependence: members are destroyed backwards, which matches cleanup().
    std::unique_ptr<AppDirectory> m_app;
    std::unique_ptr<VirtualDisplay> m_display;
    std::unique_ptr<ReaderProcess> m_reader;
    QString m_novel;
};

// The test needs no GUI application of its own; only the programs it launches connect to the
// display.
QTEST_GUILESS_MAIN(TestScreenE2E)
#include "tst_screen_e2e.moc"

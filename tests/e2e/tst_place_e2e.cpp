/*
 * Scrolls inside a page with wheel clicks and checks where the reader stands afterwards, from
 * screenshots and from the stored configuration. One test ends the reader by a signal and expects
 * a second start to show the same lines; the other goes over a page boundary forwards and back.
 * The display is shared by the whole run, while init sets up a new folder, novel and configuration
 * before each test and each data row.
 */
#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/readerscreen.h"
#include "e2e/screenimages.h"
#include "e2e/virtualdisplay.h"

#include <QRegularExpression>
#include <QTest>
#include <csignal>

// The place inside a page, kept across a session's end, and the wheel reading on across a
// page's end: the real program on a real X server, driven by real input.

namespace {

constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 20000;
// Written to the configuration as the page size. A page has to be taller than the view, or the
// wheel would have nothing to scroll inside it.
constexpr int Words = 1500;
using ReaderLayout::InPage;
using ReaderLayout::PageText;

// Callers test the result for null before they use it. Passing an earlier picture asks for one
// that differs from it, which tells a scrolled view from the one before the input.
QImage settledPage(const ReaderProcess &reader, const QImage &differentFrom = {})
{
    return settledArea(reader, PageText, differentFrom, ScreenTimeout);
}

// The fewest differing pixels over vertical shifts of less than a line: the same line at the
// top, whatever part of its leading stands above the view.
int differenceUpToALine(const QImage &a, const QImage &b)
{
    int fewest = a.width() * a.height();
    // A positive shift drops rows from the top of a, a negative one from the top of b, and both
    // are cut to the same height. With shift 5, row 5 of a is laid on row 0 of b; with -5, row 0
    // of a on row 5 of b. The pictures must be taller than 30 rows.
    for (int shift = -30; shift <= 30; ++shift) {
        const int height = a.height() - std::abs(shift);
        const QImage top = a.copy(0, qMax(shift, 0), a.width(), height);
        const QImage bottom = b.copy(0, qMax(-shift, 0), b.width(), height);
        fewest = qMin(fewest, differingPixels(top, bottom));
    }
    return fewest;
}

// Gives -1 when the file cannot be opened or holds no such key. The pattern cannot pass an opening
// bracket after [Books], so an Offset1 in a later section is not taken for this one.
qint64 storedPlace(const AppDirectory &app)
{
    QFile file(app.configPath());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString config = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\[Books\\][^\\[]*Offset1=(\\d+)")).match(config);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

class TestPlaceE2E final : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppDirectory> m_dir;
    VirtualDisplay m_display;
    QString m_novel;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.start(&error), qPrintable(error));
    }

    void init()
    {
        QString error;
        // Assigning the new object destroys the AppDirectory of the test before, so no
        // configuration is carried from one to the next.
        m_dir = std::make_unique<AppDirectory>();
        QVERIFY2(m_dir->create(false, &error), qPrintable(error));
        m_novel = m_dir->path(QStringLiteral("books/novel.txt"));
        QVERIFY(writeNovel(m_novel));
        QVERIFY(m_dir->writeConfig({QStringLiteral("Words=%1").arg(Words),
                                    QStringLiteral("File=") + m_novel, QStringLiteral("Page=1")}));
    }

    void aPlaceInsideAPageSurvivesTheSessionsEnd_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP, as a session ends") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void aPlaceInsideAPageSurvivesTheSessionsEnd()
    {
        QFETCH(int, signal);
        QString error;
        ReaderProcess reader(m_display);
        QVERIFY2(reader.start(*m_dir, ReaderProcess::Network::Host, &error), qPrintable(error));
        const QImage top = settledPage(reader);
        QVERIFY(!top.isNull());
        // Button 5 is the wheel turned down under X, and 4 is the number of notches, few enough to
        // stay inside page 1.
        m_display.click(reader.window(), InPage, 5, 4);
        const QImage scrolled = settledPage(reader, top);
        QVERIFY(!scrolled.isNull());
        // At once, before the place is kept while reading: the end of the session keeps it.
        const std::optional<QString> pid =
            m_display.xdotool({QStringLiteral("getwindowpid"), QString::number(reader.window())});
        QVERIFY(pid);
        // The process id was asked of the window itself, so the signal goes to the process that
        // owns it.
        QCOMPARE(::kill(pid_t(pid->trimmed().toInt()), signal), 0);
        QVERIFY(reader.waitForExit(ScreenTimeout));
        // Zero would be the top of the page and -1 no entry at all; just a positive place shows
        // that the scrolling was kept.
        QVERIFY(storedPlace(*m_dir) > 0);

        ReaderProcess again(m_display);
        QVERIFY2(again.start(*m_dir, ReaderProcess::Network::Host, &error), qPrintable(error));
        // Waiting for a picture other than the page's top passes over a first drawing made before
        // the place is restored.
        const QImage shown = settledPage(again, top);
        QVERIFY(!shown.isNull());
        // Allows for fewer differing pixels than two full rows hold: at a width of 600 that is up
        // to 1199.
        QVERIFY2(differenceUpToALine(shown, scrolled) < shown.width() * 2,
                 qPrintable(QString::number(differenceUpToALine(shown, scrolled))));
        QCOMPARE(m_dir->config(QStringLiteral("Page")),
                 std::optional<QString>(QStringLiteral("1")));
    }

    // A wheel that merely reaches the end does not turn; the next notch does.
    void theWheelReadsOnAcrossAPagesEnd()
    {
        QString error;
        ReaderProcess reader(m_display);
        QVERIFY2(reader.start(*m_dir, ReaderProcess::Network::Host, &error), qPrintable(error));
        QVERIFY(!settledPage(reader).isNull());
        // The number of notches to the page's end depends on fonts and line height, so the loop
        // goes on until page 2 is stored, with 400 as its limit. The wait after it allows for a
        // turn stored just after the last look.
        for (int notch = 0; notch < 400; ++notch) {
            m_display.click(reader.window(), InPage, 5);
            if (m_dir->config(QStringLiteral("Page")) == QStringLiteral("2"))
                break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_dir->config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("2")), ScreenTimeout);
        const QImage second = settledPage(reader);
        QVERIFY(!second.isNull());
        m_display.click(reader.window(), InPage, 5);
        const QImage down = settledPage(reader, second);
        QVERIFY(!down.isNull());
        // The notch down moved the view off the top of page 2, so this one up merely brings it
        // back and must not turn. The next one starts at the top and does.
        m_display.click(reader.window(), InPage, 4);
        QVERIFY(!settledPage(reader, down).isNull());
        QCOMPARE(m_dir->config(QStringLiteral("Page")),
                 std::optional<QString>(QStringLiteral("2")));
        m_display.click(reader.window(), InPage, 4);
        QTRY_COMPARE_WITH_TIMEOUT(m_dir->config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("1")), ScreenTimeout);
    }
};

QTEST_MAIN(TestPlaceE2E)
#include "tst_place_e2e.moc"

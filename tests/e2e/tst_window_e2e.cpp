#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"
#include "settings/configfile.h"

#include <QTest>
#include <csignal>

// The reader window keeps the size it was given from one run of the real program to the next,
// however it was quit.

namespace {

constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;
// Room for the window made larger where it was first placed, in the middle.
constexpr QSize Screen(1600, 1200);
constexpr QSize Resized(1100, 800);
// In the reading view at any size the window has here.
constexpr QPoint InReadingView(500, 300);

QString windowEntry(const AppDirectory &app, const QString &key)
{
    return ConfigFile(app.configPath())
        .ReadValue(QStringLiteral("Window"), key, QStringLiteral("<absent>"));
}

} // namespace

class TestWindowE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aResizedWindowKeepsItsSize_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("quit through the menu") << false;
        QTest::newRow("quit by SIGTERM") << true;
    }
    void aResizedWindowKeepsItsSize()
    {
        QFETCH(bool, bySignal);
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error, Screen), qPrintable(error));
        const QString about = app.app() + QStringLiteral("About.txt");
        QRect resized;
        {
            ReaderProcess reader(display);
            QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
            QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional(about), StartTimeout);
            QCOMPARE(display.geometry(reader.window()).size(), QSize(834, 533));
            display.xdotool({QStringLiteral("windowsize"), QString::number(reader.window()),
                             QString::number(Resized.width()), QString::number(Resized.height())});
            QTRY_COMPARE_WITH_TIMEOUT(display.geometry(reader.window()).size(), Resized,
                                      ScreenTimeout);
            resized = display.geometry(reader.window());

            // The menu opens once the reader has taken in every event before the click, the
            // new size among them.
            display.click(reader.window(), InReadingView, 3);
            QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows().size(), 1, ScreenTimeout);
            if (bySignal) {
                display.keys(0, {QStringLiteral("Escape")});
                QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows(), QList<WindowId>(), ScreenTimeout);
                QCOMPARE(::kill(pid_t(reader.process().processId()), SIGTERM), 0);
            } else {
                display.keys(0, {QStringLiteral("q")});
            }
            QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs");
            QCOMPARE(reader.process().exitStatus(), QProcess::NormalExit);
            QVERIFY2(reader.process().exitCode() == 0, qPrintable(reader.logTail()));
        }
        QCOMPARE(windowEntry(app, QStringLiteral("Width")), QString::number(Resized.width()));
        QCOMPARE(windowEntry(app, QStringLiteral("Height")), QString::number(Resized.height()));
        QCOMPARE(windowEntry(app, QStringLiteral("Maximized")), QStringLiteral("False"));

        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional(about), StartTimeout);
        QCOMPARE(display.geometry(reader.window()), resized);
    }
};

QTEST_GUILESS_MAIN(TestWindowE2E)
#include "tst_window_e2e.moc"

/*
 * Starts the real reader on a virtual X display and judges it from outside, by its window names,
 * geometry and properties and by the config entries it leaves. Each test row builds its own
 * application directory and display, writes whatever files and config it needs, and only then
 * starts the reader, because these decide what a start opens. The window and the config change
 * some time after the process starts, so the tests poll for a visible sign such as the caption
 * before they compare the rest.
 */
#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {

// In milliseconds. This is a ceiling and not a delay: the polling macros go on as soon as their
// condition holds.
constexpr int StartTimeout = 60000;
const QString AppTitle = QStringLiteral("KavrinTXT小说阅读器");

// Creates the parent directories first, since opening a file for writing does not make them. A
// short write counts as failure, and the file is closed on return, so the reader started later
// finds all the bytes.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// The reader's main window once every start-up box is gone: the largest visible one.
WindowId mainWindow(const VirtualDisplay &display, qint64 pid)
{
    // 0 stands for no window and is returned when none is visible or none has an area. With equal
    // areas the first one listed stays.
    WindowId largest = 0;
    int largestArea = 0;
    for (const WindowId window : display.visibleWindows(pid)) {
        const QRect geometry = display.geometry(window);
        if (geometry.width() * geometry.height() > largestArea) {
            largestArea = geometry.width() * geometry.height();
            largest = window;
        }
    }
    return largest;
}

} // namespace

// How the reader meets the desktop: its command line, its place on the screen, its name.
class TestShellE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An "@" in the argument is replaced by the application directory, which is known only at run
    // time. An empty "opened" marks an argument that must be refused.
    void aFileArgumentOpensInPlaceOfTheLastFile_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("opened");
        QTest::newRow("an absolute path opens at page 1") << QStringList() << "@/books/第一本.txt"
                                                          << "books/第一本.txt";
        // The expected caption has no "..", so this row also checks that the path is cleaned
        // before it is shown and stored.
        QTest::newRow("a relative path is taken from the working directory")
            << QStringList() << "books/../books/第一本.txt"
            << "books/第一本.txt";
        QTest::newRow("Qt's own options before it are Qt's")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << "books/第一本.txt"
            << "books/第一本.txt";
        // The argument stays relative, because an absolute path would begin with a slash and not
        // with the dash.
        QTest::newRow("-- before a book whose name begins with a dash")
            << QStringList{QStringLiteral("--")} << "-破折号.txt"
            << "-破折号.txt";
        QTest::newRow("a missing file is reported and the last file comes back")
            << QStringList() << "books/没有.txt" << QString();
        QTest::newRow("a directory is reported and the last file comes back")
            << QStringList() << "books" << QString();
    }
    void aFileArgumentOpensInPlaceOfTheLastFile()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, argument);
        QFETCH(QString, opened);
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(false, &error) && display.start(&error), qPrintable(error));
        const QString last = app.path(QStringLiteral("last.txt"));
        QVERIFY(writeText(last, QByteArray(100, 'x')));
        QVERIFY(writeText(app.path(QStringLiteral("books/第一本.txt")), "first book"));
        QVERIFY(writeText(app.path(QStringLiteral("-破折号.txt")), "dash book"));
        // Page 4 differs from the page 1 of a newly opened book, so the last check can tell a
        // restored file from a fresh one.
        QVERIFY(app.writeConfig({QStringLiteral("Words=10"), QStringLiteral("File=") + last,
                                 QStringLiteral("Page=4")}));
        // The last character is cut off because the text after "@" brings its own slash.
        argument.replace(QLatin1Char('@'), app.path(QString()).chopped(1));

        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error, before << argument),
                 qPrintable(error));
        const qint64 pid = reader.process().processId();
        if (opened.isEmpty()) {
            // The box may be the only window up yet, and then the one the start found.
            const auto errorBox = [&] {
                // Looked up again at each poll, as the box may appear as the reader's first window
                // or beside it.
                return display.windowName(reader.window()) == AppTitle
                           ? reader.window()
                           : reader.otherWindowNamed(AppTitle);
            };
            QTRY_VERIFY_WITH_TIMEOUT(errorBox() != 0, StartTimeout);
            display.keys(errorBox(), {QStringLiteral("Return")});
        }
        const QString shown = opened.isEmpty() ? last : app.path(opened);
        // The main window is searched for anew each time, since reader.window() may still be the
        // error box that was just closed.
        QTRY_COMPARE_WITH_TIMEOUT(display.windowName(mainWindow(display, pid)).value_or(QString()),
                                  shown, StartTimeout);
        QCOMPARE(app.config(QStringLiteral("File")).value_or(QString()), shown);
        QCOMPARE(app.config(QStringLiteral("Page")).value_or(QString()),
                 opened.isEmpty() ? QStringLiteral("4") : QStringLiteral("1"));
    }

    void aFileDraggedFromAnotherProgramOpensOnTheReadingView()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString book = app.path(QStringLiteral("books/拖进来的书.txt"));
        QVERIFY(writeText(book, "dropped book"));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        // Waiting for the first caption makes sure that the later change to the book comes from
        // the drop.
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), app.app() + QStringLiteral("About.txt"),
                                  StartTimeout);

        GuardedProcess source;
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QVERIFY2(source.start(QStringLiteral(KAVRIN_DRAG_SOURCE),
                              {QUrl::fromLocalFile(book).toString()}, environment, &error),
                 qPrintable(error));
        // Without a visible source window the press would land on something else and no drag would
        // begin.
        QTRY_VERIFY_WITH_TIMEOUT(!display.visibleWindows(source.pid()).isEmpty(), StartTimeout);
        // Pressed on the source, then moved in steps onto the middle of the reading view.
        const QRect window = display.geometry(reader.window());
        const QPoint from(100, 100);
        const QPoint to = window.topLeft() + QPoint(174 + 330, 30 + 236);
        display.xdotool({QStringLiteral("mousemove"), QString::number(from.x()),
                         QString::number(from.y()), QStringLiteral("mousedown"),
                         QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step) {
            // Multiplying before dividing keeps the steps even and makes the tenth land exactly on
            // the target: from (100, 100) to (727, 511), step 1 gives (163, 141) and step 10 gives
            // (727, 511).
            const QPoint at = from + (to - from) * step / 10;
            display.xdotool(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            // Gives both programs time to handle each move before the next one, and the last move
            // before the button is released.
            QTest::qWait(50);
        }
        display.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), book, StartTimeout);
        QCOMPARE(app.config(QStringLiteral("File")), book);
        QCOMPARE(app.config(QStringLiteral("Page")), QStringLiteral("1"));
    }

    void theFirstGeometryFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("geometry");
        // Centred means half the space left over, rounded down: (1280 - 834) / 2 = 223 and (1024 -
        // 533) / 2 = 245.
        QTest::newRow("a large screen keeps the first size, centred")
            << QSize(1280, 1024) << QRect(223, 245, 834, 533);
        // Only 126 by 7 pixels are left over here, which gives the offsets 63 and 3.
        QTest::newRow("960x540 still holds the first size")
            << QSize(960, 540) << QRect(63, 3, 834, 533);
        QTest::newRow("a smaller screen shrinks the window to it")
            << QSize(800, 480) << QRect(0, 0, 800, 480);
    }
    void theFirstGeometryFitsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, geometry);
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error, screen), qPrintable(error));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(display.geometry(reader.window()), geometry, StartTimeout);
    }

    void theWindowCarriesTheProgramsName()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(false, &error) && display.start(&error), qPrintable(error));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        // The whole property line is compared, so both the instance and the class name must match,
        // in lower case.
        QCOMPARE(display.property(reader.window(), QStringLiteral("WM_CLASS")),
                 QStringLiteral("WM_CLASS(STRING) = \"kavrintxt\", \"kavrintxt\""));
        // The caption itself stays empty on a first start without About.txt.
        QCOMPARE(reader.title(), QString());
    }
};

// The test needs no GUI application of its own, as the windows belong to the processes it starts.
QTEST_GUILESS_MAIN(TestShellE2E)
#include "tst_shell_e2e.moc"

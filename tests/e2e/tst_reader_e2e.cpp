/*
 * Plays reading sessions with mouse and keyboard and judges them from outside, by window titles,
 * stored configuration values and screenshots. A Stage supplies the application folder and
 * display, a ReaderProcess runs on it, and input goes to coordinates taken from the layout
 * constants. Tests wait for a title or a stored value first and look at pixels second: the former
 * tells that an action arrived, settledPage that it was drawn. The encoding test sends two books
 * through firstTwoPages on one Stage and compares the pictures.
 */
#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/readerscreen.h"
#include "e2e/screenimages.h"
#include "e2e/settingslayout.h"
#include "e2e/virtualdisplay.h"

#include <QStringEncoder>
#include <QTest>
#include <algorithm>

namespace {

// Where the controls sit in the reader window's client area at its start size, the sidebar shown.
namespace Layout {
using namespace ReaderLayout;
// The status label's strip: the right-hand bottom panel is 379 wide, the label ends at 193 in it.
constexpr QRect StatusLabel{Width - 379, Height - BarHeight + 11, 193, 12};
// Works out to (65, 10), a point on the first entry of the sidebar's list.
constexpr QPoint FirstFileRow{5 + 60, 16 / 2 + 2};
// The centre of a button, counted from 0 at the left, with 67 pixels from one to the next. For
// index 2 the x is ReadingLeft + 9 + 134 + 33, that is ReadingLeft + 176, and the y is 13; the
// halves are integer divisions.
constexpr QPoint toolButton(int index)
{
    return {ReadingLeft + 9 + 67 * index + 67 / 2, 26 / 2};
}
constexpr int SettingsButton = 2;
constexpr int ExitButton = 4;
} // namespace Layout

using namespace SettingsLayout;

// Message boxes carry this title, so the tests look for another window of this name to learn
// whether an error was raised; an id of 0 means there is none.
const QString AppTitle = QStringLiteral("KavrinTXT小说阅读器");
// Stands for a key that is not in the file, which an empty string could not do: Path= is a key
// with an empty value.
const QString Absent = QStringLiteral("<absent>");
constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

QString title(const ReaderProcess &reader)
{
    return reader.title().value_or(QStringLiteral("<no window>"));
}

QString config(const AppDirectory &app, const QString &key)
{
    return app.config(key).value_or(Absent);
}

// Cuts the page out of a picture at once, without waiting for it to settle, for the check that
// watches a view expected to stay blank.
QImage pageArea(const QImage &window)
{
    return window.copy(Layout::PageText);
}

// Returns once the page area has come to rest, and with an earlier picture given, once it also
// differs from that one. Callers take a null image as the sign that this did not happen in time.
QImage settledPage(const ReaderProcess &reader, const QImage &differentFrom = {})
{
    return settledArea(reader, Layout::PageText, differentFrom, ScreenTimeout);
}

// One case's world: an application directory and an X server of its own.
struct Stage
{
    // Tests declare their ReaderProcess after the Stage, so it is destroyed first, while the
    // display and folder it uses still exist.
    AppDirectory app;
    VirtualDisplay display;

    bool prepare(bool withAboutTxt, QString *error)
    {
        // The display is not started when the folder cannot be made, so error keeps the message of
        // the step that failed.
        return app.create(withAboutTxt, error) && display.start(error);
    }
};

// The order counts: the list is compared as a whole with the keys in the file, and storedPairs
// walks it to build what firstRunPairs is compared with. A key added here needs its pair at the
// same position there.
const QStringList FirstRunKeys{QStringLiteral("Words"),
                               QStringLiteral("Color"),
                               QStringLiteral("Background-Color"),
                               QStringLiteral("Background-Image"),
                               QStringLiteral("Line-Height"),
                               QStringLiteral("Font-Size"),
                               QStringLiteral("ScrollTime"),
                               QStringLiteral("Width"),
                               QStringLiteral("FileList"),
                               QStringLiteral("Path"),
                               QStringLiteral("File"),
                               QStringLiteral("Page")};

// A key that is not in the file comes out as Key=<absent>, so a failed comparison names it and
// does not confuse it with an empty value.
QStringList storedPairs(const AppDirectory &app)
{
    QStringList pairs;
    for (const QString &key : FirstRunKeys)
        pairs << key + u'=' + config(app, key);
    return pairs;
}

// The configuration a first start is expected to write, in the order of FirstRunKeys. Only the
// book and page vary; both are empty when there is no About.txt to open.
QStringList firstRunPairs(const QString &file, const QString &page)
{
    return {QStringLiteral("Words=6000"),
            QStringLiteral("Color=#000000"),
            QStringLiteral("Background-Color=#e5eaef"),
            QStringLiteral("Background-Image="),
            QStringLiteral("Line-Height=200%"),
            QStringLiteral("Font-Size=14px"),
            QStringLiteral("ScrollTime=30"),
            QStringLiteral("Width=500px"),
            QStringLiteral("FileList=True"),
            QStringLiteral("Path="),
            QStringLiteral("File=") + file,
            QStringLiteral("Page=") + page};
}

// Lines of a poem, numbered so that no two pages look alike.
QString numberedPoem(const QString &poem)
{
    QString text;
    for (int line = 1; line <= 40; ++line)
        text += QStringLiteral("%1 ").arg(line) + poem + QStringLiteral("\r\n");
    return text;
}

// The first two pages of a book as the screen shows them, and the status of the second.
struct ShownPages
{
    // The pictures stay null in a default ShownPages, which is how firstTwoPages reports that the
    // book or its second page did not come.
    QImage first;
    QImage second;
    QImage status;
};

// Opens the book from the command line, pictures page 1, turns, pictures page 2 and quits. It
// waits with qWaitFor because the QTRY and QVERIFY macros leave by a plain return, which a
// function with a result cannot use.
ShownPages firstTwoPages(Stage &stage, const QString &book)
{
    ReaderProcess reader(stage.display);
    QString error;
    // A failed start is merely logged; the wait for the title then runs out and the empty result
    // makes the caller's check fail.
    if (!reader.start(stage.app, ReaderProcess::Network::Host, &error, {book}))
        qWarning("%s", qPrintable(error));
    if (!QTest::qWaitFor([&] { return title(reader) == book; }, StartTimeout))
        return {};
    ShownPages shown;
    shown.first = settledPage(reader);
    stage.display.keys(reader.window(), {QStringLiteral("Right")});
    if (!QTest::qWaitFor([&] { return config(stage.app, QStringLiteral("Page")) == u"2"; },
                         ScreenTimeout))
        return {};
    shown.second = settledPage(reader, shown.first);
    shown.status = reader.screenshot().copy(Layout::StatusLabel);
    // The next book is opened on the same Stage, so this reader has to be gone before another one
    // uses the folder and display.
    stage.display.click(reader.window(), Layout::toolButton(Layout::ExitButton));
    reader.waitForExit(ScreenTimeout);
    return shown;
}

} // namespace

// Each test function, and each data row of the encoding test, builds its own Stage, so none
// depends on what another left behind.
class TestReaderE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typicalEvent();
    void firstStartShowsAboutTxt();
    void firstStartWithoutAboutTxt();
    void settingsDialogStoresTypedStyle();
    void offlineStartRaisesNoErrorBox();
    void rightClickInViewShowsProgramMenu();
    void everyEncodingShowsAsUtf8Does_data();
    void everyEncodingShowsAsUtf8Does();
};

// A whole session and the one after it: a start on About.txt, a book picked from the sidebar, a
// turn, the exit button, and a second start that has to show exactly what was left.
void TestReaderE2E::typicalEvent()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    const QString folder = stage.app.path(QStringLiteral("书库"));
    const QString novel = folder + QStringLiteral("/长篇小说.txt");
    QVERIFY(writeNovel(novel));
    // Only the folder is configured and no book, so the reader begins with About.txt while the
    // sidebar lists the folder. The novel is the one file there, which puts it in the first row.
    QVERIFY(stage.app.writeConfig({QStringLiteral("Path=") + folder}));

    QImage page1;
    QImage page2;
    QImage status1;
    QImage status2;
    {
        // The inner block ends the first ReaderProcess before the second is made; the pictures and
        // the novel's path are declared outside it because they are needed afterwards.
        ReaderProcess reader(stage.display);
        QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(title(reader), stage.app.app() + QStringLiteral("About.txt"),
                                  StartTimeout);

        // Button 1 pressed twice, as a double click on the row.
        stage.display.click(reader.window(), Layout::FirstFileRow, 1, 2);
        QTRY_COMPARE_WITH_TIMEOUT(title(reader), novel, ScreenTimeout);
        // Read once without a wait, so File and Page must already be stored when the title names
        // the novel.
        QCOMPARE(config(stage.app, QStringLiteral("File")), novel);
        QCOMPARE(config(stage.app, QStringLiteral("Page")), QStringLiteral("1"));
        page1 = settledPage(reader);
        QVERIFY2(!page1.isNull(), "the first page of the novel never showed text");
        status1 = reader.screenshot().copy(Layout::StatusLabel);

        stage.display.keys(reader.window(), {QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(config(stage.app, QStringLiteral("Page")), QStringLiteral("2"),
                                  ScreenTimeout);
        QCOMPARE(config(stage.app, QStringLiteral("File")), novel);
        // The stored page number can change before the new text is drawn, so the picture is
        // awaited separately, as one that differs from page 1.
        page2 = settledPage(reader, page1);
        QVERIFY2(!page2.isNull(), "the page area did not change after Right");
        status2 = reader.screenshot().copy(Layout::StatusLabel);
        QVERIFY2(differingPixels(status1, status2) > 0, "the status label did not change");
        QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));

        // Both the bytes and the window's geometry are taken before the click, since there is no
        // window left to measure after it.
        const QByteArray beforeQuitting = stage.app.configBytes();
        const QRect placed = stage.display.geometry(reader.window());
        stage.display.click(reader.window(), Layout::toolButton(Layout::ExitButton));
        QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs after the exit button");
        QCOMPARE(reader.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(reader.process().exitCode() == 0, qPrintable(reader.logTail().right(600)));
        // Quitting adds the window's place, and only that.
        QCOMPARE(stage.app.configBytes(),
                 beforeQuitting + QStringLiteral("[Window]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n"
                                                 "Maximized=False\n")
                                      .arg(placed.x())
                                      .arg(placed.y())
                                      .arg(placed.width())
                                      .arg(placed.height())
                                      .toUtf8());
    }

    // Started without a book argument, so the novel and its page can come from nowhere but the
    // stored configuration.
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(title(reader), novel, StartTimeout);
    QCOMPARE(config(stage.app, QStringLiteral("File")), novel);
    QCOMPARE(config(stage.app, QStringLiteral("Page")), QStringLiteral("2"));
    const QImage reopened = settledPage(reader);
    QVERIFY2(!reopened.isNull(), "the reopened page never showed text");
    // No pixel may differ, which holds only if the page, the window size and the style all came
    // back as they were.
    QCOMPARE(differingPixels(reopened, page2), 0);
    const QImage reopenedStatus = reader.screenshot().copy(Layout::StatusLabel);
    QCOMPARE(differingPixels(reopenedStatus, status2), 0);
    QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
}

void TestReaderE2E::firstStartShowsAboutTxt()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));

    const QString about = stage.app.app() + QStringLiteral("About.txt");
    QTRY_COMPARE_WITH_TIMEOUT(title(reader), about, StartTimeout);
    // Compares the order of the keys as well as their presence; the values follow in the next
    // check.
    QCOMPARE(stage.app.configKeys(), FirstRunKeys);
    QCOMPARE(storedPairs(stage.app), firstRunPairs(about, QStringLiteral("1")));
    QVERIFY2(!settledPage(reader).isNull(), "About.txt never showed text");
    QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
    // The engine reports its set-up at every start; that is for whoever asks by a logging rule.
    const QByteArray output = reader.output();
    QVERIFY2(!output.contains("qt.webenginecontext"), output.constData());
}

void TestReaderE2E::firstStartWithoutAboutTxt()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(false, &error), qPrintable(error));
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));

    // No title can be awaited without a book, so the finished configuration serves as the sign
    // that the start is through.
    QTRY_COMPARE_WITH_TIMEOUT(stage.app.configKeys(), FirstRunKeys, StartTimeout);
    QCOMPARE(storedPairs(stage.app), firstRunPairs(QString(), QString()));
    // Nothing can be waited for here: the view is watched while the engine settles.
    const bool textAppeared =
        QTest::qWaitFor([&] { return distinctColours(pageArea(reader.screenshot())) > 1; }, 3000);
    // The wait before this is meant to fail: a passing run watches for the full three seconds, and
    // a second colour in the page area counts as text.
    QVERIFY2(!textAppeared, "the reading view is not blank");
    QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
    // An empty title from an existing window; had the window gone, the helper would give <no
    // window> and the comparison would fail.
    QCOMPARE(title(reader), QString());
}

// Changes one field in the settings dialog by keyboard and checks three things: the typed value is
// stored, the other fields are stored with it, and the open page is redrawn without moving to
// another.
void TestReaderE2E::settingsDialogStoresTypedStyle()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    const QString novel = stage.app.path(QStringLiteral("小说.txt"));
    QVERIFY(writeNovel(novel));
    QVERIFY(stage.app.writeConfig({QStringLiteral("File=") + novel, QStringLiteral("Page=1")}));
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(title(reader), novel, StartTimeout);
    const QImage before = settledPage(reader);
    QVERIFY2(!before.isNull(), "the novel never showed text");

    stage.display.click(reader.window(), Layout::toolButton(Layout::SettingsButton));
    WindowId dialog = 0;
    // The assignment inside the condition keeps the id from the try that succeeded, for the clicks
    // and keys sent to the dialog.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = reader.otherWindowNamed(QStringLiteral("系统设置"))) != 0,
                             ScreenTimeout);
    // Edit1 first, then ComboBox1 (the picture), then ComboBox2 (the line height).
    stage.display.click(dialog, Edit1);
    // Two Tabs lead from Edit1 past ComboBox1 to ComboBox2, and ctrl+a selects the old line height
    // so that the typed text replaces it instead of joining it.
    stage.display.keys(dialog,
                       {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    stage.display.type(dialog, QStringLiteral("300%"));
    stage.display.click(dialog, OkButton);

    QTRY_COMPARE_WITH_TIMEOUT(config(stage.app, QStringLiteral("Line-Height")),
                              QStringLiteral("300%"), ScreenTimeout);
    // The other fields were loaded from the file (or its read defaults) and stored back.
    QCOMPARE(config(stage.app, QStringLiteral("Words")), QStringLiteral("6000"));
    // The case configured just a book and a page, so this colour and width are the read defaults.
    // They differ from the first-run values in firstRunPairs: capitals in the colour, and 600px
    // instead of 500px.
    QCOMPARE(config(stage.app, QStringLiteral("Background-Color")), QStringLiteral("#E5EAEF"));
    QCOMPARE(config(stage.app, QStringLiteral("Width")), QStringLiteral("600px"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindowNamed(QStringLiteral("系统设置")), WindowId(0),
                              ScreenTimeout);
    QVERIFY2(!settledPage(reader, before).isNull(), "the page was not redrawn");
    QCOMPARE(config(stage.app, QStringLiteral("Page")), QStringLiteral("1"));
}

void TestReaderE2E::offlineStartRaisesNoErrorBox()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    // Being offline is made real by a network namespace of its own, which not every machine lets a
    // test create; without one the case says nothing and is skipped.
    if (!ReaderProcess::canRunOffline())
        QSKIP("no network namespace can be made here");
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::None, &error), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(title(reader), stage.app.app() + QStringLiteral("About.txt"),
                              StartTimeout);
    const QImage page1 = settledPage(reader);
    QVERIFY2(!page1.isNull(), "About.txt never showed text");
    stage.display.keys(reader.window(), {QStringLiteral("Right")});
    QTRY_COMPARE_WITH_TIMEOUT(config(stage.app, QStringLiteral("Page")), QStringLiteral("2"),
                              ScreenTimeout);
    QVERIFY2(!settledPage(reader, page1).isNull(), "the page area did not change after Right");
    // Going back as well shows that turning works in both directions while requests fail.
    stage.display.keys(reader.window(), {QStringLiteral("Left")});
    QTRY_COMPARE_WITH_TIMEOUT(config(stage.app, QStringLiteral("Page")), QStringLiteral("1"),
                              ScreenTimeout);

    // The failed requests must stay silent: no box, no other window, while the strip polls.
    const bool windowAppeared =
        QTest::qWaitFor([&] { return !reader.otherWindows().isEmpty(); }, 5000);
    // Passing takes the full five seconds, as the wait ends early only when some other window
    // appears, whatever its title.
    QVERIFY2(!windowAppeared, "a window other than the reader's showed while offline");
    QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
}

void TestReaderE2E::rightClickInViewShowsProgramMenu()
{
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    ReaderProcess reader(stage.display);
    QVERIFY2(reader.start(stage.app, ReaderProcess::Network::Host, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(title(reader), stage.app.app() + QStringLiteral("About.txt"),
                              StartTimeout);
    QVERIFY2(!settledPage(reader).isNull(), "About.txt never showed text");

    const QByteArray beforeMenu = stage.app.configBytes();
    // Near the view's top, where the screen has room below for the whole menu.
    const QPoint inView =
        Layout::ReadingView.topLeft() + QPoint(Layout::ReadingView.width() / 2, 20);
    // Clicks take coordinates inside the window, but geometry gives positions on the screen, so
    // the window's corner is added before the pointer is compared with the menu.
    const QPoint pointer = stage.display.geometry(reader.window()).topLeft() + inView;
    stage.display.click(reader.window(), inView, 3);
    QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows().size(), 1, ScreenTimeout);
    const QRect menu = stage.display.geometry(reader.otherWindows().constFirst());
    // The horizontal and vertical distances are added: a menu 2 right and 2 below the pointer
    // makes 4 and passes, while 3 and 2 make 5 and fail.
    QVERIFY2((menu.topLeft() - pointer).manhattanLength() <= 4, "the menu is not at the pointer");
    stage.display.keys(0, {QStringLiteral("Escape")});
    QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows(), QList<WindowId>(), ScreenTimeout);
    // Opening the menu and leaving it with Escape must not touch the configuration.
    QCOMPARE(stage.app.configBytes(), beforeMenu);

    // The program's own menu, not the engine's: its access key L toggles the sidebar.
    stage.display.click(reader.window(), inView, 3);
    QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows().size(), 1, ScreenTimeout);
    stage.display.keys(0, {QStringLiteral("l")});
    // A first start stores FileList=True, so False can only come from the menu entry.
    QTRY_COMPARE_WITH_TIMEOUT(config(stage.app, QStringLiteral("FileList")),
                              QStringLiteral("False"), ScreenTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindows(), QList<WindowId>(), ScreenTimeout);
}

// The main function can stand above the last two test functions because the class already declares
// them, and the moc include at the end registers them as slots.
QTEST_GUILESS_MAIN(TestReaderE2E)
// A book with a byte-order mark, in Big5 or in GBK shows the pages that the same text shows
// in UTF-8 without one, pixel for pixel.
void TestReaderE2E::everyEncodingShowsAsUtf8Does_data()
{
    // The mark is a column of its own because QStringEncoder writes none by default; the test puts
    // it before the encoded text. An empty mark leaves the reader nothing but the bytes to tell
    // the encoding by.
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QString>("text");
    const QString simplified =
        numberedPoem(QStringLiteral("床前明月光，疑是地上霜。举头望明月，低头思故乡。"));
    // Enough of it that the detector is sure of Big5: one verse over and over it is not.
    const QString traditional = numberedPoem(
        QStringLiteral("白日依山盡，黃河入海流。欲窮千里目，更上一層樓。春眠不覺曉，處處聞啼鳥。"
                       "夜來風雨聲，花落知多少。"));
    // The bytes are U+FEFF in each encoding: FF FE with the low byte first, FE FF with the high
    // byte first, and EF BB BF in UTF-8.
    QTest::newRow("UTF-16LE with a BOM")
        << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE") << simplified;
    QTest::newRow("UTF-16BE with a BOM")
        << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF") << simplified;
    QTest::newRow("UTF-8 with a BOM")
        << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF") << simplified;
    QTest::newRow("Big5") << QByteArray("Big5") << QByteArray() << traditional;
    QTest::newRow("GBK poetry") << QByteArray("GBK") << QByteArray() << simplified;
}

void TestReaderE2E::everyEncodingShowsAsUtf8Does()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, mark);
    QFETCH(QString, text);
    Stage stage;
    QString error;
    QVERIFY2(stage.prepare(true, &error), qPrintable(error));
    // Pages of a few lines each, so that the second page is no part of the first screen.
    QVERIFY(stage.app.writeConfig({QStringLiteral("Words=300")}));
    const QString book = stage.app.path(QStringLiteral("book.txt"));
    const QString plain = stage.app.path(QStringLiteral("utf8.txt"));
    // Qt has the UTF encodings built in, while Big5 and GBK are found by name only where it was
    // built with support for them, such as through ICU.
    QStringEncoder encoder(codec.constData());
    QVERIFY(writeBytes(book, mark + encoder.encode(text)));
    QVERIFY(writeBytes(plain, text.toUtf8()));

    const ShownPages shown = firstTwoPages(stage, book);
    QVERIFY2(!shown.first.isNull() && !shown.second.isNull(), "the book's pages never showed");
    // Runs after the first reader has left, on the same Stage, so page size, window and fonts are
    // the same for both books and the encoding is what differs.
    const ShownPages expected = firstTwoPages(stage, plain);
    QVERIFY2(!expected.first.isNull() && !expected.second.isNull(), "the UTF-8 pages never showed");
    QCOMPARE(differingPixels(shown.first, expected.first), 0);
    QCOMPARE(differingPixels(shown.second, expected.second), 0);
    // The status strip lies outside the page area, so it is compared separately; a difference
    // there would not show in the two page pictures.
    QCOMPARE(differingPixels(shown.status, expected.status), 0);
}

#include "tst_reader_e2e.moc"

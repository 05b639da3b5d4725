/*
 * Checks the main window from start-up to layout: which file and page it opens, how it takes
 * stored settings, how page turns are recorded, what the page's scripts do, and where the controls
 * sit. Each test owns a ReaderFixture, so its files and config are its own. Files and Config.ini
 * are written before start(), which carries them into session state, render settings and the view;
 * page turns then write the position back to Config.ini. A watcher for error boxes must also exist
 * before start(), as the boxes come up during it.
 */
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/testmain.h"

#include <QLabel>
#include <QToolButton>

namespace {

// The caption expected on error boxes; the window's own caption is the path of the open file.
const QString Title = QStringLiteral("KavrinTXT小说阅读器");

// Ten lines of ten characters with CR LF: 120 UTF-16 units.
QByteArray tenLines()
{
    QByteArray text;
    // Line n fills units 12n to 12n + 11, so a slice shows where it came from: mid(24, 24) is the
    // lines of 2s and 3s.
    for (char line = '0'; line <= '9'; ++line)
        text += QByteArray(10, line) + "\r\n";
    return text;
}

} // namespace

class TestForm1 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With nothing to open, start-up still completes: a default Config.ini is written, the page
    // number stays 0, and the caption and the view stay empty.
    void firstStartWithoutConfigOrAboutShowsNothing()
    {
        ReaderFixture reader;
        Form1 &window = reader.start();

        // Compared byte for byte, so the order of the keys, the LF line ends and the empty Path,
        // File and Page entries are part of the expectation.
        QCOMPARE(reader.readFile(QStringLiteral("Config.ini")),
                 QByteArray("[Config]\nWords=6000\nColor=#000000\nBackground-Color=#e5eaef\n"
                            "Background-Image=\nLine-Height=200%\nFont-Size=14px\nScrollTime=30\n"
                            "Width=500px\nFileList=True\nPath=\nFile=\nPage=\n"));
        QCOMPARE(window.windowTitle(), QString());
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lPage"))->text(),
                 QStringLiteral("官方网站：http://127.0.0.1:9"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("KavrinTXT小说阅读器 V1.1"));
        // Page numbers start at 1, so 0 stands for no open file.
        QCOMPARE(window.session().state().CurrentPage, 0);
        QVERIFY(window.session().state().StartupDone);
        QCOMPARE(waitForJs(window.wb()->viewWindow(), QStringLiteral("document.body.innerHTML"),
                           QString()),
                 QVariant(QString()));
    }

    void firstStartShowsAboutTxtAtPageOne()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), tenLines()));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=50")}));
        Form1 &window = reader.start();

        const QString about = reader.path(QStringLiteral("About.txt"));
        QCOMPARE(reader.title(), about);
        QCOMPARE(window.session().state().CurrentPage, 1);
        // 120 units at 50 a page make pages of 50, 50 and 20.
        QCOMPARE(window.session().state().PageCount, 3);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lPage"))->text(),
                 QStringLiteral("当前是第 1 页（共3页）"));
        // The fallback file is recorded like an opened one, so the next start finds it as the last
        // file.
        QCOMPARE(reader.config(ConfigKeys::File), about);
        QCOMPARE(reader.config(ConfigKeys::Page), QStringLiteral("1"));
        const QString first = QString::fromLatin1(tenLines().left(50));
        QCOMPARE(reader.waitForPage(first), ReaderFixture::shownForm(first));
    }

    void theLastFileReopensAtItsPage()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("books/novel.txt"), tenLines()));
        const QString novel = reader.path(QStringLiteral("books/novel.txt"));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=24"), QStringLiteral("File=") + novel,
                                    QStringLiteral("Page=2")}));
        Form1 &window = reader.start();

        QCOMPARE(reader.title(), novel);
        QCOMPARE(window.session().state().CurrentPage, 2);
        // 120 is exactly 5 × 24, yet the count is 6: the number of pages is the whole quotient
        // plus one, so an exact multiple ends in an empty page.
        QCOMPARE(window.session().state().PageCount, 6);
        const QString second = QString::fromLatin1(tenLines().mid(24, 24));
        QCOMPARE(reader.waitForPage(second), ReaderFixture::shownForm(second));
    }

    // The stored page belongs to the file that is gone. Page 7 must not be carried over to
    // About.txt, which starts at page 1, and the config is rewritten to match.
    void aDeletedLastFileGivesWayToAboutTxt()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), "about"));
        QVERIFY(
            reader.writeConfig({QStringLiteral("File=") + reader.path(QStringLiteral("gone.txt")),
                                QStringLiteral("Page=7")}));
        Form1 &window = reader.start();

        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(reader.config(ConfigKeys::File), reader.path(QStringLiteral("About.txt")));
        QCOMPARE(reader.config(ConfigKeys::Page), QStringLiteral("1"));
    }

    // The bad value does not fall back to page 1 or to About.txt: an error is shown and the set-up
    // ends there. The window is still visible, but without a caption or the text in Label1, and
    // StartupDone stays false.
    void aStoredPageThatIsNoNumberStopsTheSetUp()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("novel.txt"), tenLines()));
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), "about"));
        const QString novel = reader.path(QStringLiteral("novel.txt"));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=24"), QStringLiteral("File=") + novel,
                                    QStringLiteral("Page=two")}));
        // The box comes up while start() runs, so the watcher has to be in place before it.
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();

        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("'two' is not a valid integer value.")});
        QCOMPARE(boxes.titles(), QStringList{Title});
        QCOMPARE(boxes.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY(window.isVisible());
        QVERIFY(!window.session().state().StartupDone);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QString());
        QCOMPARE(reader.title(), QString());

        // The set-up runs its first-run steps again at the next rerun, as after the settings
        // dialog, and reopens the file once the stored page is mended.
        ConfigFile(reader.path(QStringLiteral("Config.ini")))
            .WriteValue(ConfigSection, ConfigKeys::Page.name, QStringLiteral("3"));
        window.FormCreate();
        QVERIFY(window.session().state().StartupDone);
        QCOMPARE(window.session().state().CurrentPage, 3);
        QCOMPARE(reader.title(), novel);
        // Page 3 at 24 units is units 48 to 71, the lines of 4s and 5s.
        const QString third = QString::fromLatin1(tenLines().mid(48, 24));
        QCOMPARE(reader.waitForPage(third), ReaderFixture::shownForm(third));
    }

    void aConfigThatCannotBeCreatedIsReported()
    {
        ReaderFixture reader;
        // A directory with the config's name makes it impossible to create or write the file.
        QVERIFY(QDir().mkpath(reader.path(QStringLiteral("Config.ini"))));
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();

        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Unable to write to ") +
                             reader.path(QStringLiteral("Config.ini")) + QLatin1Char('.')});
        QVERIFY(window.isVisible());
        // The value is 0 and not the default 6000: the set-up stopped before it took any settings
        // over, which the empty text colour shows too.
        QCOMPARE(window.session().state().WordsPerPage, 0);
        QCOMPARE(window.renderSettings().TextColor, QString());
        QVERIFY(!window.session().state().StartupDone);
    }

    // The comparison is exact and case-sensitive: "False" is the one value here that hides the
    // sidebar. A missing or differently spelled value shows it.
    void sidebarStateFromFileList_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("shown");
        QTest::newRow("exactly False hides") << QStringLiteral("FileList=False") << false;
        QTest::newRow("lower-case false shows") << QStringLiteral("FileList=false") << true;
        QTest::newRow("capitals FALSE show") << QStringLiteral("FileList=FALSE") << true;
        QTest::newRow("empty shows") << QStringLiteral("FileList=") << true;
        QTest::newRow("absent shows") << QString() << true;
    }
    void sidebarStateFromFileList()
    {
        QFETCH(QString, line);
        QFETCH(bool, shown);
        ReaderFixture reader;
        QVERIFY(reader.writeConfig({line}));
        Form1 &window = reader.start();

        QCOMPARE(window.session().state().SidebarShown, shown);
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Panel4"))->isVisible(), shown);
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Splitter1"))->isVisible(), shown);
        QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("ToolButton1"))->isChecked(),
                 shown);
        // With the sidebar and the splitter hidden, the reading area also gets their 174 pixels
        // and fills the window.
        if (!shown) {
            QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Panel2"))->width(),
                     window.width());
        }
    }

    // What counts is whether the text parses as a 32-bit integer, not whether the size makes
    // sense: 0 and -5 are kept, while unreadable text gives 6000. 2147483648 is one more than the
    // largest value, and a leading $ marks hexadecimal, so $10 is 16.
    void wordsPerPageFromWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("words");
        QTest::newRow("a number") << QStringLiteral("Words=120") << 120;
        QTest::newRow("zero stays zero") << QStringLiteral("Words=0") << 0;
        QTest::newRow("negative is taken") << QStringLiteral("Words=-5") << -5;
        QTest::newRow("letters give 6000") << QStringLiteral("Words=abc") << 6000;
        QTest::newRow("empty gives 6000") << QStringLiteral("Words=") << 6000;
        QTest::newRow("beyond 32 bits gives 6000") << QStringLiteral("Words=2147483648") << 6000;
        QTest::newRow("hexadecimal is a number") << QStringLiteral("Words=$10") << 16;
        QTest::newRow("absent gives 6000") << QString() << 6000;
    }
    void wordsPerPageFromWords()
    {
        QFETCH(QString, line);
        QFETCH(int, words);
        ReaderFixture reader;
        QVERIFY(reader.writeConfig({line}));
        QCOMPARE(reader.start().session().state().WordsPerPage, words);
    }

    // Render settings are plain text and are not checked: "red;" keeps its semicolon, and an empty
    // Line-Height stays empty instead of getting the default, unlike an empty Words.
    void renderSettingsAreTakenAsStored()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeConfig({QStringLiteral("Color=red;"), QStringLiteral("Line-Height=")}));
        const RenderSettings &settings = reader.start().renderSettings();
        QCOMPARE(settings.TextColor, QStringLiteral("red;"));
        QCOMPARE(settings.LineHeight, QString());
        QCOMPARE(settings.BackgroundColor, QStringLiteral("#e5eaef"));
        // No Width line is stored here, and the value is 600px, although the Config.ini written on
        // a first start says 500px. The two defaults are separate.
        QCOMPARE(settings.PageWidth, QStringLiteral("600px"));
        QCOMPARE(settings.FontSize, QStringLiteral("14px"));
        QCOMPARE(settings.ScrollTime, QStringLiteral("30"));
    }

    void pageTurnsStepWithinTheFileAndRecordTheirPosition()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), tenLines()));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=60")}));
        Form1 &window = reader.start();
        const QString about = reader.path(QStringLiteral("About.txt"));

        // On page 1 a turn back does nothing, so the number never reaches 0, which means no file.
        window.bPreviousClick();
        QCOMPARE(window.session().state().CurrentPage, 1);

        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(reader.config(ConfigKeys::Page), QStringLiteral("2"));
        const QString second = QString::fromLatin1(tenLines().mid(60, 60));
        QCOMPARE(reader.waitForPage(second), ReaderFixture::shownForm(second));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lPage"))->text(),
                 QStringLiteral("当前是第 2 页（共3页）"));

        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 3);
        // 120 units fill two pages of 60 exactly, so page 3 exists but is empty.
        QCOMPARE(reader.waitForPage(QString()), QString());

        // On the last page a turn forward writes nothing at all.
        const QByteArray stored = reader.readFile(QStringLiteral("Config.ini"));
        // With the file gone, a write of any kind would create it again, even one that stored the
        // same values.
        QFile::remove(reader.path(QStringLiteral("Config.ini")));
        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 3);
        QVERIFY(!QFile::exists(reader.path(QStringLiteral("Config.ini"))));
        // The file is put back before the next turn, which records its position in it.
        QVERIFY(reader.writeFile(QStringLiteral("Config.ini"), stored));

        window.bPreviousClick();
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(reader.config(ConfigKeys::File), about);
    }

    // ShowPage() records the requested path before it finds out whether there is such a file. The
    // config then names the missing path, while the session, the caption and the page count still
    // describe About.txt.
    void aPathThatNamesNoFileIsRecordedAndChangesNothingElse()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), tenLines()));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=60")}));
        Form1 &window = reader.start();
        const QString missing = reader.path(QStringLiteral("missing.txt"));

        window.ShowPage(missing, 1);
        QCOMPARE(reader.config(ConfigKeys::File), missing);
        QCOMPARE(window.session().state().CurrentFile, reader.path(QStringLiteral("About.txt")));
        QCOMPARE(reader.title(), reader.path(QStringLiteral("About.txt")));
        // A directory exists but is no file, so it is treated like a missing path.
        window.ShowPage(reader.appDir, 1);
        QCOMPARE(reader.config(ConfigKeys::File), reader.appDir);
        QCOMPARE(window.session().state().PageCount, 3);
    }

    // The position is recorded before the page number and the label change, so a failed write
    // leaves both at page 1. Moving the write after the state change would break this.
    void aPageTurnThatCannotRecordItsPositionLeavesThePageNumber()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), tenLines()));
        QVERIFY(reader.writeConfig({QStringLiteral("Words=60")}));
        Form1 &window = reader.start();
        QFile::remove(reader.path(QStringLiteral("Config.ini")));
        // Replacing the file with a directory after start-up makes the next write fail.
        QVERIFY(QDir().mkpath(reader.path(QStringLiteral("Config.ini"))));

        // The click handler is called directly, so the AppError reaches the test instead of an
        // error box.
        QVERIFY_THROWS_EXCEPTION(AppError, window.bNextClick());
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lPage"))->text(),
                 QStringLiteral("当前是第 1 页（共3页）"));
    }

    // Refreshing records the current position even when there is none: an empty path and page 0,
    // where the first start had left Page empty.
    void refreshBeforeAnyFileRecordsAnEmptyPosition()
    {
        ReaderFixture reader;
        Form1 &window = reader.start();
        window.RefreshPage();
        QCOMPARE(reader.config(ConfigKeys::File), QString());
        QCOMPARE(reader.config(ConfigKeys::Page), QStringLiteral("0"));
        QCOMPARE(reader.title(), QString());
    }

    // Qt treats "[*]" in a window title as the place of the modified mark and does not show it as
    // it stands, so a path containing it needs escaping before it becomes the caption.
    void theCaptionIsThePathExactly()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("a [*] b.txt"), "text"));
        Form1 &window = reader.start();
        window.ShowPage(reader.path(QStringLiteral("a [*] b.txt")), 1);
        QCOMPARE(reader.title(), reader.path(QStringLiteral("a [*] b.txt")));
    }

    void theViewShowsTheStoredStyle()
    {
        ReaderFixture reader;
        // The width of 4 pixels is what the script at the end reads back as proof that the picture
        // was loaded.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QDir().mkpath(reader.path(QStringLiteral("BGImage")));
        QVERIFY(picture.save(reader.path(QStringLiteral("BGImage/Green Paper.jpg"))));
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), "styled"));
        QVERIFY(reader.writeConfig({QStringLiteral("Color=#123456"),
                                    QStringLiteral("Background-Color=#ABCDEF"),
                                    QStringLiteral("Font-Size=20px"), QStringLiteral("Width=300px"),
                                    QStringLiteral("Background-Image=green paper.jpg")}));
        Form1 &window = reader.start();
        // The file has no line end, yet the page text ends with one, and the CR LF reads back from
        // the page as a single LF.
        QCOMPARE(reader.waitForPage(QStringLiteral("styled\r\n")), QStringLiteral("styled\n"));

        QWidget *view = window.wb()->viewWindow();
        // The browser reports computed colours in decimal: 12, 34 and 56 in hexadecimal are 18, 52
        // and 86.
        QCOMPARE(evalJs(view, QStringLiteral("getComputedStyle(document.body).color")),
                 QVariant(QStringLiteral("rgb(18, 52, 86)")));
        QCOMPARE(evalJs(view, QStringLiteral("getComputedStyle(document.body).backgroundColor")),
                 QVariant(QStringLiteral("rgb(171, 205, 239)")));
        const QString pre = QStringLiteral("getComputedStyle(document.querySelector('pre'))");
        QCOMPARE(evalJs(view, pre + QStringLiteral(".fontSize")), QVariant(QStringLiteral("20px")));
        QCOMPARE(evalJs(view, pre + QStringLiteral(".width")), QVariant(QStringLiteral("300px")));
        // The picture named in lower case is found on disk and really loads.
        const QString loads =
            QStringLiteral("(function(){var u=getComputedStyle(document.body).backgroundImage;"
                           "var m=/url\\(\"?(.*?)\"?\\)/.exec(u);if(!m)return 'none';"
                           "window.__probe=window.__probe||new "
                           "Image();if(!window.__probe.src)window.__probe.src=m[1];"
                           "return window.__probe.complete?window.__probe.naturalWidth:-1;})()");
        // The script gives 'none' without a picture, -1 while it loads, and then its natural
        // width, which is 0 for one that failed. The probe image is kept on the page's window
        // object so that repeated calls ask about the same load.
        QCOMPARE(waitForJs(view, loads, 4), QVariant(4));
    }

    void theScriptsOfThePageDragAndAutoScroll()
    {
        ReaderFixture reader;
        QByteArray lines;
        // 400 lines are far taller than the view; with a short text scrollTop could not move.
        for (int i = 0; i < 400; ++i)
            lines += "line " + QByteArray::number(i) + "\n";
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), lines));
        QVERIFY(reader.writeConfig({QStringLiteral("ScrollTime=5")}));
        Form1 &window = reader.start();
        QWidget *view = window.wb()->viewWindow();
        QCOMPARE(waitForJs(view, QStringLiteral("!!document.querySelector('pre')"), true),
                 QVariant(true));

        // Builds the script for one mouse event at height y, sent to the body. The event bubbles,
        // so handlers on the document see it too.
        const auto mouse = [](const char *type, int y) {
            return QStringLiteral("document.body.dispatchEvent(new MouseEvent('%1',{clientY:%2,"
                                  "bubbles:true}));")
                .arg(QLatin1String(type))
                .arg(y);
        };
        // The drag moves the text with the pointer: from 300 up to 180 scrolls by 120. The
        // trailing 0 makes the script's result a plain number.
        evalJs(view, mouse("mousedown", 300) + mouse("mousemove", 180) + QStringLiteral("0"));
        QCOMPARE(evalJs(view, QStringLiteral("document.body.scrollTop")), QVariant(120));
        QCOMPARE(evalJs(view, QStringLiteral("document.body.style.cursor")),
                 QVariant(QStringLiteral("move")));
        // A drag that was still active would put scrollTop at 300 - 100 = 200; after the release
        // it has to stay at 120.
        evalJs(view, mouse("mouseup", 180) + mouse("mousemove", 100) + QStringLiteral("0"));
        QCOMPARE(evalJs(view, QStringLiteral("document.body.scrollTop")), QVariant(120));
        QCOMPARE(evalJs(view, QStringLiteral("document.body.style.cursor")), QVariant(QString()));

        // A double-click starts the slow scroll; a press stops it.
        evalJs(view, QStringLiteral(
                         "document.dispatchEvent(new MouseEvent('dblclick',{bubbles:true}));0"));
        // The text is at 120 when the slow scroll begins, so more than 140 shows that it moves by
        // itself.
        QVERIFY(waitForJs(view, QStringLiteral("document.body.scrollTop > 140"), true).toBool());
        // Press and release are at the same height, so this stops the scroll without dragging. The
        // position must then hold for 100 ms.
        evalJs(view, mouse("mousedown", 10) + mouse("mouseup", 10) + QStringLiteral("0"));
        const int stopped = evalJs(view, QStringLiteral("document.body.scrollTop")).toInt();
        QTest::qWait(100);
        QCOMPARE(evalJs(view, QStringLiteral("document.body.scrollTop")).toInt(), stopped);
    }

    // Beside the body: its margins at the edges of the view.
    void pressesBesideTheTextActAsInTheBody_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("scrolled");
        QTest::newRow("margin, drag up scrolls") << 400 << QPoint(3, 300) << QPoint(3, 180) << 120;
        QTest::newRow("margin into the text selects nothing")
            << 400 << QPoint(3, 40) << QPoint(300, 90) << 0;
        QTest::newRow("top margin into the text selects nothing")
            << 3 << QPoint(300, 3) << QPoint(100, 60) << 0;
    }
    void pressesBesideTheTextActAsInTheBody()
    {
        QFETCH(int, lines);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, scrolled);
        ReaderFixture reader;
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += "line " + QByteArray::number(i) + " of the page\n";
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), text));
        Form1 &window = reader.start();
        QWidget *view = window.wb()->viewWindow();
        QCOMPARE(waitForJs(view, QStringLiteral("!!document.querySelector('pre')"), true),
                 QVariant(true));
        // Confirms the premise of the row: the starting point hits the root element, so it really
        // is in the margin and not on the body.
        QCOMPARE(evalJs(view, QStringLiteral("document.elementFromPoint(%1,%2) === "
                                             "document.documentElement")
                                  .arg(from.x())
                                  .arg(from.y())),
                 QVariant(true));

        // The web view takes its input through its focus proxy, so the mouse events are sent to
        // that widget.
        QWidget *input = view->focusProxy();
        QTest::mousePress(input, Qt::LeftButton, {}, from);
        // The move is split into four steps like a real drag; from 300 to 180 the pointer passes
        // 270, 240 and 210.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(input, from + (to - from) * step / 4);
        QTest::mouseRelease(input, Qt::LeftButton, {}, to);

        QCOMPARE(waitForJs(view, QStringLiteral("document.body.scrollTop"), scrolled),
                 QVariant(scrolled));
        // An ordinary press and drag over text would select it; here it must scroll or do nothing.
        // The cursor is also back to normal after the release.
        QCOMPARE(evalJs(view, QStringLiteral("window.getSelection().toString()")),
                 QVariant(QString()));
        QCOMPARE(evalJs(view, QStringLiteral("document.body.style.cursor")), QVariant(QString()));
    }

    // Positions are relative to each widget's parent, and the sizes add up to the 834 by 533
    // window: 169 + 5 + 660 across, 30 + 473 + 30 down the reading area, 336 + 197 down the
    // sidebar, and 281 + 379 along the bottom bar. Changing one size means changing its
    // neighbours.
    void theWindowIsLaidOutAtItsDesignSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("sidebar docked left") << QStringLiteral("Panel4") << QRect(0, 0, 169, 533);
        QTest::newRow("splitter right of it")
            << QStringLiteral("Splitter1") << QRect(169, 0, 5, 533);
        QTest::newRow("reading area fills") << QStringLiteral("Panel2") << QRect(174, 0, 660, 533);
        QTest::newRow("top bar") << QStringLiteral("Panel5") << QRect(0, 0, 660, 30);
        QTest::newRow("reading view") << QStringLiteral("wb") << QRect(0, 30, 660, 473);
        QTest::newRow("bottom bar") << QStringLiteral("Panel3") << QRect(0, 503, 660, 30);
        QTest::newRow("page buttons bar") << QStringLiteral("Panel7") << QRect(281, 0, 379, 30);
        QTest::newRow("strip left of it") << QStringLiteral("pad") << QRect(0, 0, 281, 30);
        QTest::newRow("next button") << QStringLiteral("bNext") << QRect(285, 3, 75, 25);
        QTest::newRow("previous button") << QStringLiteral("bPrevious") << QRect(205, 3, 75, 25);
        QTest::newRow("top previous button") << QStringLiteral("Button3") << QRect(13, 2, 75, 25);
        QTest::newRow("top next button") << QStringLiteral("Button4") << QRect(93, 2, 75, 25);
        QTest::newRow("drive panel") << QStringLiteral("Panel9") << QRect(0, 336, 164, 197);
        QTest::newRow("file list above it")
            << QStringLiteral("FileListBox1") << QRect(0, 0, 164, 336);
        QTest::newRow("toolbar") << QStringLiteral("ToolBar1") << QRect(9, 0, 459, 27);
        QTest::newRow("fourth tool button")
            << QStringLiteral("ToolButton6") << QRect(201, 0, 67, 26);
    }
    void theWindowIsLaidOutAtItsDesignSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        ReaderFixture reader;
        Form1 &window = reader.start();
        window.resize(834, 533);
        // Retried because the layout may settle only after resize() has returned.
        QTRY_COMPARE(window.findChild<QWidget *>(name)->geometry(), geometry);
    }

    // The bars' right-hand panels stay against the right edge of a narrow window; what does
    // not fit is cut off at the left, and the panel covers what lies beneath it.
    void aNarrowWindowKeepsThePageButtonsAtTheRightEdge_data()
    {
        // At 520 the reading area is 346 wide, less than the bottom panel's 379 but more than the
        // top panel's 184. At 320 it is 146, less than both.
        QTest::addColumn<int>("width");
        QTest::newRow("narrower than the bottom bar's buttons") << 520;
        QTest::newRow("narrower than the top bar's buttons too") << 320;
    }
    void aNarrowWindowKeepsThePageButtonsAtTheRightEdge()
    {
        QFETCH(int, width);
        ReaderFixture reader;
        Form1 &window = reader.start();
        window.resize(width, 533);
        QTRY_COMPARE(window.width(), width);
        const auto *area = window.findChild<QWidget *>(QStringLiteral("Panel2"));
        // The sidebar and the splitter keep their 169 + 5 pixels however narrow the window gets.
        QTRY_COMPARE(area->width(), width - 174);
        for (const char *name : {"Panel3", "Panel5"})
            QCOMPARE(window.findChild<QWidget *>(QLatin1String(name))->width(), area->width());
        const auto *pageBar = window.findChild<QWidget *>(QStringLiteral("Panel7"));
        // The left edge may be negative: at width 520 it is 346 - 379 = -33, so the first 33
        // pixels are cut off.
        QCOMPARE(pageBar->geometry(), QRect(area->width() - 379, 0, 379, 30));
        // The panel has to paint its own background, or what it covers would show through.
        QVERIFY(pageBar->autoFillBackground());
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("Panel8"))->geometry(),
                 QRect(area->width() - 184, 0, 184, 30));
        // The strip beside the panel shrinks to 0 but never to a negative width.
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("pad"))->geometry(),
                 QRect(0, 0, std::max(0, area->width() - 379), 30));
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("CoolBar1"))->width(),
                 std::max(0, area->width() - 184));
        const auto *next = window.findChild<QWidget *>(QStringLiteral("bNext"));
        // The button's right edge is at 285 + 75 = 360 in a panel 379 wide, which leaves 19 pixels
        // to the window's edge at either width.
        QCOMPARE(next->mapTo(&window, QPoint(75, 0)).x(), width - 19);
    }

    // The label's width depends on its text, so its top right corner is checked and not its left
    // edge. 193 lies 12 pixels before the previous button, which starts at 205.
    void theStatusLabelKeepsItsRightEdge()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("About.txt"), "x"));
        Form1 &window = reader.start();
        const QLabel *label = window.findChild<QLabel *>(QStringLiteral("lPage"));
        const auto *pageBar = window.findChild<QWidget *>(QStringLiteral("Panel7"));
        // The point is converted through the window, an ancestor of both widgets, so the label
        // need not be a direct child of the panel.
        const QPoint topRight =
            pageBar->mapFrom(&window, label->mapTo(&window, QPoint(label->width(), 0)));
        QCOMPARE(topRight, QPoint(193, 11));
    }

    void nextPageButtonHasTheFocusOnceShown()
    {
        ReaderFixture reader;
        Form1 &window = reader.start();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated first.
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(QApplication::focusWidget(),
                     window.findChild<QWidget *>(QStringLiteral("bNext")));
    }
};

KAVRIN_TEST_MAIN(TestForm1)
#include "tst_form1.moc"

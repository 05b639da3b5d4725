/*
 * Checks font size, night colours, font family and the go-to slider by comparing places that have
 * to agree: the page itself, read by script, the window's own state, and the keys in Config.ini.
 * Most tests write their config first and then call start(); some start a second time to see that
 * a choice lasts. The page follows a change with a delay, so it is polled. The helpers that read
 * the page and the menu go through the fixture's current window, which keeps them right after a
 * restart.
 */
#include "app/comfort.h"
#include "app/finding.h"
#include "app/form2.h"
#include "app/gotodialog.h"
#include "readerfixture.h"
#include "settings/comfortsettings.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWebEngineSettings>

// The reading comforts in the real reader window: the font size from the keyboard, night
// reading.

using namespace Qt::StringLiterals;

namespace {

// Asks for the computed size, which the engine gives in px whatever unit the style was written in.
const char FontSizeScript[] = "getComputedStyle(document.querySelector('pre')).fontSize";
const char BodyColorsScript[] = "(function(){var s=getComputedStyle(document.body);return "
                                "s.color+' on '+s.backgroundColor;})()";
// The pair #112233 on #ddeeff as a computed style spells it: 0x11 is 17, 0x22 is 34, 0x33 is 51,
// and so on.
const QString DayColors = QStringLiteral("rgb(17, 34, 51) on rgb(221, 238, 255)");
// The night pair in use when no other has been stored; 200 is 0xc8, the same grey the frame and
// the swatches are checked against.
const QString NightColors = QStringLiteral("rgb(200, 200, 200) on rgb(30, 30, 30)");
// Narrow and wide letters, which a fixed face and a proportional one set apart.
const QString LatinLine = QStringLiteral("Illicit WWW mmm 1234");
const QString Serif = QStringLiteral("Noto Serif CJK SC");

// The numbers are not padded, so lines run to 11, 12 or 13 characters with their break: 110 + 1080
// + 1300 = 2490 in all, which the go-to test relies on.
QString bookText()
{
    QString book;
    for (int line = 0; line < 200; ++line)
        book += u"第%1行，风起云涌。"_s.arg(line) + u"\r\n"_s;
    return book;
}

} // namespace

class TestComfort final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"book.txt"_s, bookText().toUtf8()));
    }
    void cleanup() { m_reader.reset(); }

    // Each typed character is one key: '+' Ctrl+=, 'S' Ctrl+Shift++ , 'K' Ctrl with the keypad's
    // plus, '-' Ctrl+-, 'M' Ctrl with the keypad's minus.
    void fontSizeKeys_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keys");
        // Holds one expected size for each character in keys, as the test indexes both lists with
        // the same counter.
        QTest::addColumn<QStringList>("sizes");
        QTest::newRow("Ctrl+= twice, then Ctrl+-")
            << u"14px"_s << u"++-"_s << QStringList{u"15px"_s, u"16px"_s, u"15px"_s};
        QTest::newRow("Ctrl+Shift+= and the keypad's plus and minus")
            << u"20px"_s << u"SKM"_s << QStringList{u"21px"_s, u"22px"_s, u"21px"_s};
        // Two presses at the limit: the first reaches it, 71 to 72, and the second must change
        // nothing.
        QTest::newRow("no larger than 72px")
            << u"71px"_s << u"++"_s << QStringList{u"72px"_s, u"72px"_s};
        QTest::newRow("no smaller than 8px")
            << u"9px"_s << u"--"_s << QStringList{u"8px"_s, u"8px"_s};
        // The stored 1.5em is not converted; the step counts from 14, so one press gives 15px.
        QTest::newRow("a size in another unit steps from 14px")
            << u"1.5em"_s << u"+"_s << QStringList{u"15px"_s};
    }
    void fontSizeKeys()
    {
        QFETCH(QString, stored);
        QFETCH(QString, keys);
        QFETCH(QStringList, sizes);
        QVERIFY(m_reader->writeConfig({u"Words=500"_s, u"Font-Size="_s + stored,
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=2"_s}));
        Form1 &window = m_reader->start();
        // Focus needs an active window, and the keys are meant to arrive while the reading view
        // has it.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        m_reader->focusOn(u"wb"_s);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            press(keys[i]);
            // The page is waited for first. Once it shows the new size, the stored key and the
            // render settings have to hold the same value, without further waiting.
            QCOMPARE(
                waitForJs(window.wb()->viewWindow(), QString::fromLatin1(FontSizeScript), sizes[i]),
                QVariant(sizes[i]));
            QCOMPARE(m_reader->config(ConfigKeys::FontSize), sizes[i]);
            QCOMPARE(window.renderSettings().FontSize, sizes[i]);
        }
        // Changing the size must not turn the page: the book was opened on page 2.
        QCOMPARE(window.session().state().CurrentPage, 2);
    }

    // Zoomed in and back out, the line at the top stays, though the page's lines wrap anew at
    // every size.
    void zoomKeepsTheLineOfAWrappedText()
    {
        // A paragraph is 5 + 140 characters and a line break, 147 in all, long enough to wrap. The
        // 120 of them make 17640 characters, which fit the one page of 30000, so only the scroll
        // position can move.
        QString book;
        for (int paragraph = 0; paragraph < 120; ++paragraph)
            book += u"第%1段"_s.arg(paragraph, 3, 10, QLatin1Char('0')) +
                    QString(140, QChar(0x4E00 + paragraph)) + u"\r\n"_s;
        QVERIFY(m_reader->writeFile(u"wrapped.txt"_s, book.toUtf8()));
        QVERIFY(m_reader->writeConfig(
            {u"Words=30000"_s, u"File="_s + m_reader->path(u"wrapped.txt"_s), u"Page=1"_s}));
        Form1 &window = m_reader->start();
        QWidget *view = window.wb()->viewWindow();
        // Scrolling before the text is there would have nothing to scroll.
        QTRY_VERIFY(evalJs(view, u"document.querySelector('pre') ? 1 : 0"_s).toInt() == 1);
        evalJs(view, u"window.scrollTo(0, 3000)"_s);
        QTRY_VERIFY_WITH_TIMEOUT(window.session().topOffset() > 0, 5000);
        // Lets the place watch take a few more looks after the scroll, so that the offset kept as
        // the reference is a settled one.
        QTest::qWait(1200);
        const qint64 top = window.session().topOffset();
        // Up two sizes and back down to the 14px it began with. Checking after each step catches a
        // drift that the way back would cancel out.
        const QList<std::pair<int, QString>> steps = {
            {1, u"15px"_s}, {1, u"16px"_s}, {-1, u"15px"_s}, {-1, u"14px"_s}};
        for (const auto &[step, size] : steps) {
            feature<Comfort>(window).zoomBy(step);
            QCOMPARE(waitForJs(view, QString::fromLatin1(FontSizeScript), size), QVariant(size));
            // The place watch looks twice a second; a drift shows within a few looks.
            QTest::qWait(1200);
            QCOMPARE(window.session().topOffset(), top);
        }
    }

    // Night reading darkens the window's own face too, and the toolbar's captions are drawn
    // in the dark palette's text colour; the day brings back black on white.
    void nightReachesTheFrameAndTheCaptions()
    {
        Form1 &window = m_reader->start();
        const QColor dayFace = window.palette().color(QPalette::Window);
        // The caption is part of the button's icon, so its colour is read from the icon's pixels
        // and not from a palette.
        auto *open = window.findChild<QToolButton *>(u"ToolButton2"_s);
        // Pixels of exactly that colour: the fill's inside, which antialiasing leaves alone.
        const auto pixels = [open](const QColor &colour) {
            // Fetches the icon on every call, so that a count after a switch sees the icon as it
            // is then.
            const QImage image = open->icon().pixmap(QSize(60, 20)).toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y) == colour;
            }
            return count;
        };
        const QColor black(Qt::black);
        const QColor nightText(0xc8, 0xc8, 0xc8);
        // The day's counts are the reference for both the night and the return. Grey may not be
        // zero by day, since the smoothed edges of black letters can hit that very shade.
        const int dayBlack = pixels(black);
        const int dayGrey = pixels(nightText);
        // Without enough black by day, finding none at night would say nothing about the caption.
        QVERIFY(dayBlack > 50);

        feature<Comfort>(window).toggleNight();
        QCOMPARE(window.palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Button));
        QVERIFY(window.palette().color(QPalette::Window).lightness() < 128);
        QCOMPARE(pixels(black), 0);
        // Night has to show more than ten times the day's grey. With no grey by day qMax puts 1 in
        // its place, so more than 10 pixels are still needed.
        QVERIFY2(pixels(nightText) > 10 * qMax(dayGrey, 1),
                 qPrintable(u"%1 against %2"_s.arg(pixels(nightText)).arg(dayGrey)));

        feature<Comfort>(window).toggleNight();
        QCOMPARE(window.palette().color(QPalette::Window), dayFace);
        // The same counts, pixel for pixel, show that the day's icon came back and not merely a
        // similar one.
        QCOMPARE(pixels(black), dayBlack);
        QCOMPARE(pixels(nightText), dayGrey);
    }

    // F9 and the menu entry switch; [Config] keeps the reader's own pair throughout, and the
    // settings dialog edits the night pair while it is in use.
    void nightReading()
    {
        QVERIFY(m_reader->writeConfig({u"Words=500"_s, u"Color=#112233"_s,
                                       u"Background-Color=#ddeeff"_s,
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=2"_s}));
        // Kept before the first start, to compare the application's palette with it both by day
        // and after night is switched off.
        const QPalette dayPalette = QApplication::palette();
        Form1 *window = &m_reader->start();
        QTRY_COMPARE(bodyColors(), DayColors);
        QCOMPARE(QApplication::palette(), dayPalette);
        // Only used up to the key press. Later checks look the entry up again, because the restart
        // brings a new window.
        QAction *entry = nightEntry();
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());

        QApplication::setActiveWindow(window);
        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window->windowHandle(), Qt::Key_F9);
        QTRY_COMPARE(bodyColors(), NightColors);
        QVERIFY(nightEntry()->isChecked());
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 64);
        // The switch is stored in the comfort section, while the reader's own colours in [Config]
        // stay as they were written above.
        QCOMPARE(comfort(ComfortKeys::Night), u"1"_s);
        QCOMPARE(m_reader->config(ConfigKeys::Color), u"#112233"_s);
        QCOMPARE(m_reader->config(ConfigKeys::BackgroundColor), u"#ddeeff"_s);

        // A restart reads at night again; the dialog shows and stores the night pair.
        window = &m_reader->start();
        QTRY_COMPARE(bodyColors(), NightColors);
        QVERIFY(nightEntry()->isChecked());
        // The settings dialog is built here with the window's own reload and refresh as its
        // callbacks, so storing a setting reaches the running page.
        Form2 form2(
            m_reader->appDir, [window] { window->FormCreate(); },
            [window] { window->RefreshPage(); });
        // Fills the swatches from the settings in use, so it has to come before they are read or
        // changed.
        form2.FormShow();
        QCOMPARE(swatch(form2, "Panel1"), QColor(0xc8, 0xc8, 0xc8));
        // Panel1 holds the text colour and Panel2 the background. The new one, 0x10 0x10 0x40,
        // shows up on the page as rgb(16, 16, 64).
        setSwatch(form2, "Panel2", QColor(0x10, 0x10, 0x40));
        form2.Button3Click();
        QCOMPARE(comfort(ComfortKeys::NightBackground), u"#101040"_s);
        QCOMPARE(m_reader->config(ConfigKeys::BackgroundColor), u"#ddeeff"_s);
        QTRY_COMPARE(bodyColors(), u"rgb(200, 200, 200) on rgb(16, 16, 64)"_s);
        // Taken after the dialog has stored its settings, so the comparison at the end covers just
        // the switch to day and the dialog being shown again.
        const QByteArray dayKeys = configSection();

        nightEntry()->trigger();
        QTRY_COMPARE(bodyColors(), DayColors);
        QVERIFY(!nightEntry()->isChecked());
        QCOMPARE(QApplication::palette(), dayPalette);
        QCOMPARE(comfort(ComfortKeys::Night), u"0"_s);
        // Shown a second time, the same dialog has to pick up the day pair; a swatch left from the
        // night would still be #101040.
        form2.FormShow();
        QCOMPARE(swatch(form2, "Panel2"), QColor(0xdd, 0xee, 0xff));
        QCOMPARE(configSection(), dayKeys);
    }

    // The settings dialog's font family reaches the reading view's default faces, the pre
    // block's fixed one among them, and lasts to the next start; "默认" gives back the view's own.
    void fontFamily()
    {
        QVERIFY(m_reader->writeFile(u"latin.txt"_s, (LatinLine + u"\r\n"_s + bookText()).toUtf8()));
        QVERIFY(m_reader->writeConfig(
            {u"Words=500"_s, u"File="_s + m_reader->path(u"latin.txt"_s), u"Page=1"_s}));
        Form1 *window = &m_reader->start();
        // The width is -1 until the text is on the page, so a positive value also means the page
        // has loaded.
        QTRY_VERIFY(latinWidth() > 0);
        const double defaultWidth = latinWidth();
        const QStringList defaultFamilies = families();
        QCOMPARE(defaultFamilies,
                 (QStringList{u"Noto Sans CJK SC"_s, u"Noto Sans CJK SC"_s,
                              u"Noto Sans Mono CJK SC"_s, u"Noto Serif CJK SC"_s}));

        chooseFont(*window, Serif);
        QCOMPARE(families(), (QStringList{Serif, Serif, Serif, Serif}));
        // Both conditions are needed: while the page is being replaced the width may be -1, which
        // also differs from the default width.
        QTRY_VERIFY(latinWidth() > 0 && latinWidth() != defaultWidth);
        const double serifWidth = latinWidth();
        QCOMPARE(comfort(ComfortKeys::Font), Serif);

        window = &m_reader->start();
        QCOMPARE(families(), (QStringList{Serif, Serif, Serif, Serif}));
        // The families are set by the time the start returns, but the width needs the page drawn,
        // hence the wait.
        QTRY_COMPARE(latinWidth(), serifWidth);

        chooseFont(*window, u"默认"_s);
        QCOMPARE(families(), defaultFamilies);
        QTRY_COMPARE(latinWidth(), defaultWidth);
        QCOMPARE(comfort(ComfortKeys::Font), QString());
    }

    // The go-to dialog tells how much is read; its handle dragged to the end shows and goes to
    // the last page.
    void theGotoSliderGoesWhereItIsLetGo()
    {
        QVERIFY(m_reader->writeConfig(
            {u"Words=500"_s, u"File="_s + m_reader->path(u"book.txt"_s), u"Page=3"_s}));
        Form1 &window = m_reader->start();
        const qint32 last = window.session().state().PageCount;
        // The last page must differ from the page it starts on, or the drag would show nothing.
        QVERIFY(last > 3);
        QString progress;
        QString shownWhileDragging;
        const auto watch = whenModal<GotoDialog>([&](GotoDialog *dialog) {
            progress = dialog->progress()->text();
            QSlider *slider = dialog->pageSlider();
            QCOMPARE(slider->value(), 3);
            // QSlider keeps initStyleOption protected, so the option is filled by hand; the style
            // needs range, position and orientation to tell where the handle lies.
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = slider->orientation();
            option.minimum = slider->minimum();
            option.maximum = slider->maximum();
            option.sliderPosition = slider->sliderPosition();
            const QPoint handle =
                slider->style()
                    ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                    .center();
            // The far right of the slider at the handle's own height, so the drag ends at the
            // maximum.
            const QPoint end(slider->width() - 1, handle.y());
            QTest::mousePress(slider, Qt::LeftButton, {}, handle);
            QTest::mouseMove(slider, end);
            // Read between move and release: the page number has to follow the handle while the
            // dialog stays open, and only letting go makes the jump.
            shownWhileDragging = dialog->sliderPage()->text();
            QVERIFY(dialog->isVisible());
            QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
        });
        // The checks below do not wait, so they count on this call returning after the dialog is
        // done.
        feature<Finding>(window).gotoPage();
        // Page 3 starts after two pages of 500 characters, so 1000 of 2490 are read, about 40.2
        // percent.
        QCOMPARE(progress, readText(100.0 * 1000 / double(bookText().size())));
        QCOMPARE(shownWhileDragging, u"第 %1 页"_s.arg(last));
        QCOMPARE(window.session().state().CurrentPage, last);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QString::number(last));
    }

private:
    // The width of LatinLine as the page's pre block sets it; -1 before it shows.
    double latinWidth() const
    {
        // Finds the line in the first text node of the pre block and measures a range laid over
        // just its 20 characters. LatinLine is pasted into a quoted script string and filled in by
        // chained arg calls, so it must hold no single quote, backslash or percent placeholder.
        const QString script =
            u"(function(){var p=document.querySelector('pre');var t=p&&p.firstChild;"
            u"var s=t?t.data.indexOf('%1'):-1;if(s<0)return -1;var r=document.createRange();"
            u"r.setStart(t,s);r.setEnd(t,s+%2);return r.getBoundingClientRect().width;})()"_s
                .arg(LatinLine)
                .arg(LatinLine.size());
        return evalJs(m_reader->window().wb()->viewWindow(), script).toDouble();
    }
    // Standard, sans-serif, fixed and serif, as the reading view's engine has them.
    QStringList families() const
    {
        // Asks the engine behind the view directly, so the result does not depend on a page being
        // shown.
        const QWebEngineSettings *settings =
            engineOf(m_reader->window().wb()->viewWindow())->settings();
        QStringList families;
        for (const auto font : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont,
                                QWebEngineSettings::FixedFont, QWebEngineSettings::SerifFont})
            families << settings->fontFamily(font);
        return families;
    }
    // Takes the way a reader would: show the dialog, pick the family in its list, confirm. The
    // family must be an entry of the list, and "默认" is one.
    void chooseFont(Form1 &window, const QString &family)
    {
        Form2 form2(
            m_reader->appDir, [&window] { window.FormCreate(); },
            [&window] { window.RefreshPage(); });
        form2.FormShow();
        auto *fonts = form2.findChild<QComboBox *>(u"ComboBox5"_s);
        const int index = fonts->findText(family);
        QVERIFY(index >= 0);
        fonts->setCurrentIndex(index);
        form2.Button3Click();
    }
    // Returns the raw bytes from the [Config] heading up to the next section, so that even a
    // reordered key would show. If no section follows, the length turns negative and mid() gives
    // everything to the end.
    QByteArray configSection() const
    {
        const QByteArray file = m_reader->readFile(u"Config.ini"_s);
        const qsizetype start = file.indexOf("[Config]");
        return file.mid(start, file.indexOf("\n[", start) - start);
    }
    QString bodyColors() const
    {
        return evalJs(m_reader->window().wb()->viewWindow(), QString::fromLatin1(BodyColorsScript))
            .toString();
    }
    QAction *nightEntry() const
    {
        return m_reader->window().popupMenu()->findChild<QAction *>(u"Night"_s);
    }
    QString comfort(QLatin1StringView key) const
    {
        // The fallback text is a value no test expects, so a missing key cannot pass for a stored
        // one.
        return ConfigFile(m_reader->path(u"Config.ini"_s))
            .ReadValue(ComfortSection, key, u"<absent>"_s);
    }
    // The dialog keeps a chosen colour as the Window role of the frame's palette; name is the
    // object name of such a frame.
    static QColor swatch(const Form2 &form, const char *name)
    {
        return form.findChild<QFrame *>(QLatin1String(name))->palette().color(QPalette::Window);
    }
    // Stands in for picking a colour: it changes the one role that swatch() reads and leaves the
    // rest of the frame's palette alone.
    static void setSwatch(Form2 &form, const char *name, const QColor &color)
    {
        auto *frame = form.findChild<QFrame *>(QLatin1String(name));
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, color);
        frame->setPalette(palette);
    }

    // Turns a letter from the test table into a real key event for the native window. The keypad
    // modifier tells K and M from the main keys, and an unknown letter fails the test instead of
    // being passed over.
    void press(QChar key)
    {
        QWindow *target = m_reader->window().windowHandle();
        switch (key.unicode()) {
        case u'+':
            return QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
        case u'S':
            return QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        case u'K':
            return QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        case u'-':
            return QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
        case u'M':
            return QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        default:
            QFAIL("unknown key");
        }
    }

    // Made anew by init() and destroyed by cleanup(), so each test, and each row of the font size
    // table, gets its own reader.
    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestComfort)
#include "tst_comfort.moc"

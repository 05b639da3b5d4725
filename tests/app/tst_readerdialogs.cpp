/*
 * Runs the reader window with its settings and about dialogs and checks what each does to the
 * other: settings confirmed, dropped or failing, keys passed on to the reader, and opening after
 * an error box. Both dialogs are modal, so the command that opens one returns only when it has
 * closed. Whatever acts on an open dialog is therefore registered beforehand and called from
 * inside the modal loop, and results needed later are copied into locals. A test writes its files
 * and configuration first, then calls start(), then opens a dialog.
 */
#include "app/form2.h"
#include "app/readerwindows.h"
#include "promo/form3.h"
#include "promo/vendoraddresses.h"
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"
#include "support/webview.h"
#include "widgets/directorylist.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Digits 0 to 9 over and over, so digits(12) is "012345678901". One byte is one character, which
// makes page limits easy to work out.
QByteArray digits(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += char('0' + i % 10);
    return text;
}

} // namespace

// The reader window together with its two dialogs, wired as the program wires them.
class TestReaderDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // The width of 6 is what the picture check in the page script expects back. The file name
        // has capitals and a space, while the test below selects it in small letters, so finding
        // it must not depend on case.
        QImage picture(6, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(m_reader->path(QStringLiteral("BGImage")));
        QVERIFY(picture.save(m_reader->path(QStringLiteral("BGImage/Green Paper.JPG"))));
        // The book the reader shows when the configuration names no file.
        QVERIFY(m_reader->writeFile(QStringLiteral("About.txt"), digits(200)));
    }
    // The dialogs hold callbacks and a pointer to the reader window, so they go before it.
    // Resetting an empty pointer does nothing, which covers tests that never call start().
    void cleanup()
    {
        m_form3.reset();
        m_form2.reset();
        m_reader.reset();
    }

    // The page number is kept, not the place in the text. With 50 characters a page, page 2 holds
    // characters 50 to 99; after the change to 30 it holds 30 to 59.
    void confirmingRedrawsTheSamePageWithTheNewSettings()
    {
        QVERIFY(m_reader->writeConfig({QStringLiteral("Words=50")}));
        start();
        window().bNextClick();
        QCOMPARE(window().session().state().CurrentPage, 2);

        inSettingsDialog([&] {
            field<QLineEdit>("Edit1")->setText(QStringLiteral("30"));
            field<QComboBox>("Edit2")->setCurrentText(QStringLiteral("22px"));
            field<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("green paper.jpg"));
            field<QComboBox>("ComboBox4")->setCurrentText(QStringLiteral("300px;"));
            QTest::mouseClick(field<QPushButton>("Button3"), Qt::LeftButton);
        });

        QVERIFY(!m_form2->isVisible());
        QCOMPARE(m_reader->config(ConfigKeys::Words), QStringLiteral("30"));
        QCOMPARE(m_reader->config(ConfigKeys::FontSize), QStringLiteral("22px"));
        QCOMPARE(m_reader->config(ConfigKeys::Width), QStringLiteral("300px;"));
        QCOMPARE(m_reader->config(ConfigKeys::BackgroundImage), QStringLiteral("green paper.jpg"));
        // The two colours were not edited in the dialog and are expected at these values all the
        // same.
        QCOMPARE(m_reader->config(ConfigKeys::Color), QStringLiteral("#000000"));
        QCOMPARE(m_reader->config(ConfigKeys::BackgroundColor), QStringLiteral("#E5EAEF"));
        QCOMPARE(window().session().state().CurrentPage, 2);
        QCOMPARE(window().session().state().WordsPerPage, 30);

        // Exactly 30 digits: a page still cut at 50 would not match.
        const QString second = QString::fromLatin1(digits(200).mid(30, 30));
        QCOMPARE(m_reader->waitForPage(second), second);
        QWidget *view = window().wb()->viewWindow();
        QCOMPARE(evalJs(view,
                        QStringLiteral("getComputedStyle(document.querySelector('pre')).fontSize")),
                 QVariant(QStringLiteral("22px")));
        // Loads the background picture into an image kept on window, so that repeated polls look
        // at the same load. It gives 'none' without a picture, -1 while loading, 0 if loading
        // failed and the real width, 6, once it is there.
        const QString pictureLoads =
            QStringLiteral("(function(){var u=getComputedStyle(document.body).backgroundImage;"
                           "var m=/url\\(\"?(.*?)\"?\\)/.exec(u);if(!m)return 'none';"
                           "window.__probe=window.__probe||new "
                           "Image();if(!window.__probe.src)window.__probe.src=m[1];"
                           "return window.__probe.complete?window.__probe.naturalWidth:-1;})()");
        QCOMPARE(waitForJs(view, pictureLoads, 6), QVariant(6));
    }

    void aConfirmedDialogAfterANormalStartKeepsViewsAndLists()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("books/x.txt"), "x"));
        start();
        DirectoryList *list =
            window().findChild<DirectoryList *>(QStringLiteral("DirectoryListBox1"));
        // Moved away from the folder of the open book, so a list that was set up anew would show.
        list->setDirectory(m_reader->path(QStringLiteral("books")));
        // The strip page of an unreachable vendor ends as the engine's error page.
        const QString leftBlank = QStringLiteral("location.href != 'about:blank'");
        QCOMPARE(waitForJs(window().ad()->viewWindow(), leftBlank, true, 15000), QVariant(true));
        const QString address = QStringLiteral("location.href");
        // Taken only after the strip has left about:blank; before that, the address could still
        // change by itself and the comparison below would mean nothing.
        const QVariant stripPage = evalJs(window().ad()->viewWindow(), address);

        inSettingsDialog([&] { QTest::mouseClick(field<QPushButton>("Button3"), Qt::LeftButton); });

        QCOMPARE(list->directory(), m_reader->path(QStringLiteral("books")));
        QCOMPARE(evalJs(window().ad()->viewWindow(), address), stripPage);
        QCOMPARE(window().session().state().CurrentFile,
                 m_reader->path(QStringLiteral("About.txt")));
    }

    void closingByTheCloseBoxStoresNothing()
    {
        start();
        // The whole file is compared byte by byte, so a changed key or even a changed order of
        // lines would be noticed.
        const QByteArray stored = m_reader->readFile(QStringLiteral("Config.ini"));
        inSettingsDialog([&] {
            field<QLineEdit>("Edit1")->setText(QStringLiteral("12"));
            m_form2->close();
        });
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), stored);
        // No Words key was written, so this is the page size the reader falls back to.
        QCOMPARE(window().session().state().WordsPerPage, 6000);
    }

    void aSetUpThatFailsAgainLeavesTheDialogOpenWithTheKeysStored()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("novel.txt"), digits(100)));
        QVERIFY(m_reader->writeConfig(
            {QStringLiteral("File=") + m_reader->path(QStringLiteral("novel.txt")),
             QStringLiteral("Page=x")}));
        // Has to exist before start(), since the first box comes up during it.
        ErrorBoxWatcher boxes;
        start();
        QCOMPARE(boxes.texts().size(), 1);
        bool stillOpen = false;
        // Page=x stops the set-up at the start and again on confirming, which makes two boxes. The
        // new page size of 40 is stored and in use even so. Visibility is read before close(), as
        // the dialog must be closed here for the modal loop to end.
        inSettingsDialog([&] {
            field<QLineEdit>("Edit1")->setText(QStringLiteral("40"));
            QTest::mouseClick(field<QPushButton>("Button3"), Qt::LeftButton);
            stillOpen = m_form2->isVisible();
            m_form2->close();
        });
        QVERIFY(stillOpen);
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(boxes.texts().last(), QStringLiteral("'x' is not a valid integer value."));
        QCOMPARE(m_reader->config(ConfigKeys::Words), QStringLiteral("40"));
        QCOMPARE(window().session().state().WordsPerPage, 40);
        QVERIFY(!window().session().state().StartupDone);
    }

    // A box held open through the strip's first tick, as a reader reading it does: the dialogs
    // come all the same once the window exists, from the toolbar and the menu alike.
    void bothDialogsOpenAfterABoxAtTheFirstStart()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("novel.txt"), digits(100)));
        QVERIFY(m_reader->writeConfig(
            {QStringLiteral("File=") + m_reader->path(QStringLiteral("novel.txt")),
             QStringLiteral("Page=abc")}));
        QStringList boxes;
        QElapsedTimer shown;
        QTimer boxWatch;
        connect(&boxWatch, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The clock starts when the box is first seen and is never restarted. The box is
            // accepted at the first tick after 1500 ms; until then the ticks only return.
            if (!shown.isValid())
                shown.start();
            if (shown.elapsed() < 1500)
                return;
            boxes << box->text();
            box->accept();
        });
        boxWatch.start(20);
        // The box opens while this constructor runs, so the timer above must already be going.
        // These windows are separate from the fixture's own, which this test does not start.
        ReaderWindows windows(m_reader->appDir, m_reader->vendorUrl, {});
        boxWatch.stop();
        QCOMPARE(boxes, QStringList{QStringLiteral("'abc' is not a valid integer value.")});
        Form1 &reader = windows.reader();
        reader.show();
        // The dialogs are made some time after the constructor returns, so the event loop has to
        // run first.
        QTRY_VERIFY(reader.findChild<Form2 *>());
        // Toolbar button and menu entry each get a watcher of their own. The flag is checked after
        // open() has returned, when the dialog has already been closed.
        for (const auto &open : std::initializer_list<std::function<void()>>{
                 [&] { reader.ToolButton3Click(); }, [&] { reader.N3Click(); }}) {
            bool opened = false;
            const auto watch = whenModal<Form2>([&](Form2 *dialog) {
                opened = true;
                dialog->close();
            });
            open();
            QVERIFY(opened);
        }
        for (const auto &open : std::initializer_list<std::function<void()>>{
                 [&] { reader.ToolButton6Click(); }, [&] { reader.N4Click(); }}) {
            bool opened = false;
            const auto watch = whenModal<Form3>([&](Form3 *dialog) {
                opened = true;
                dialog->close();
            });
            open();
            QVERIFY(opened);
        }
    }

    void arrowsTurnTheReadersPageWhileTheAboutDialogIsOpen()
    {
        QVERIFY(m_reader->writeConfig({QStringLiteral("Words=50")}));
        start();
        // 200 digits at 50 a page make four pages, so two steps from page 1 reach page 3 without
        // touching the end. The page is read while the dialog is still open.
        int page = 0;
        const auto watch = whenModal<Form3>([&](Form3 *) {
            QTest::keyClick(m_form3->windowHandle(), Qt::Key_Right);
            QTest::keyClick(m_form3->windowHandle(), Qt::Key_Right);
            page = window().session().state().CurrentPage;
            m_form3->close();
        });
        window().ToolButton6Click();
        QCOMPARE(page, 3);
    }

    void aRightClickInTheAboutPageShowsNoMenuAtAll()
    {
        start();
        // Closes any menu at once, so that one shown by mistake fails the test instead of
        // holding it up in its own loop.
        bool popupSeen = false;
        QTimer popupWatch;
        connect(&popupWatch, &QTimer::timeout, this, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                popupSeen = true;
                popup->close();
            }
        });
        popupWatch.start(5);
        bool released = false;
        // Armed before the dialog opens, it fires inside the dialog's modal loop. The second 300
        // ms give a menu time to appear and be caught by the 5 ms poll before the dialog closes.
        QTimer::singleShot(300, [&] {
            QWidget *view = m_form3->ad()->viewWindow();
            // The click goes to the top-level window, so the middle of the view is converted to
            // that window's coordinates.
            const QPoint inView = view->mapTo(m_form3.get(), view->rect().center());
            QTest::mouseClick(m_form3->windowHandle(), Qt::RightButton, {}, inView);
            released = true;
            QTimer::singleShot(300, m_form3.get(), &QWidget::close);
        });
        window().ToolButton6Click();
        // Without this, a click that was never sent would pass as a click that opened no menu.
        QVERIFY(released);
        QVERIFY(!popupSeen);
    }

private:
    Form1 &window() const { return m_reader->window(); }

    // The reader starts first, because both dialogs are built on its window, and gets them by
    // setDialogs() last. An error at the start is therefore shown before the dialogs exist. The
    // callbacks hold form1 by reference, so the fixture has to outlive m_form2.
    void start()
    {
        Form1 &form1 = m_reader->start();
        m_form2 = std::make_unique<Form2>(
            m_reader->appDir, [&form1] { form1.FormCreate(); }, [&form1] { form1.RefreshPage(); },
            &form1);
        m_form3 = std::make_unique<Form3>(m_reader->appDir, m_reader->vendorUrl, &form1);
        form1.setDialogs(m_form2.get(), m_form3.get());
    }

    // Never returns null: a wrong name or widget type ends the whole test program with a message,
    // so callers use the result unchecked.
    template <typename Widget> Widget *field(const char *name) const
    {
        auto *widget = m_form2->findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qFatal("no field %s", name);
        return widget;
    }

    // Opens the settings dialog from its toolbar command and acts inside its modal loop.
    void inSettingsDialog(const std::function<void()> &act)
    {
        // The act has to end with the dialog closed, by confirming or by close(), or the click
        // below does not return. Holding act by reference is enough, since it is used only during
        // that click.
        const auto watch = whenModal<Form2>([&act](Form2 *) { act(); });
        window().ToolButton3Click();
    }

    // Declared before the dialogs and so destroyed after them, the same order as in cleanup().
    std::unique_ptr<ReaderFixture> m_reader;
    std::unique_ptr<Form2> m_form2;
    std::unique_ptr<Form3> m_form3;
};

KAVRIN_TEST_MAIN(TestReaderDialogs)
#include "tst_readerdialogs.moc"

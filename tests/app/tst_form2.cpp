/*
 * Drives the settings dialog Form2 from outside, as a user would, and checks what it shows, what
 * it writes to Config.ini and what it calls. Each test builds its own fixture, which owns a
 * temporary directory, creates the dialog on first use and passes it two callbacks that record
 * "setup" and "refresh". A typical test writes the file, opens the dialog, edits or clicks, then
 * compares fields, swatches, file bytes and recorded calls. Order matters: the file has to be in
 * place before the dialog is shown, since showing is what loads it, and Button3 is what stores it.
 */
#include "app/form2.h"
#include "base/apperror.h"
#include "support/errorboxes.h"
#include "support/filebytes.h"
#include "support/modaldialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <dirent.h>
#include <memory>

namespace {

// Joins the lines under a [Config] header and ends the last with a newline, so a further section
// can be appended directly: {"Words=5"} gives "[Config]\nWords=5\n".
QByteArray configOf(const QByteArrayList &lines)
{
    return "[Config]\n" + lines.join('\n') + '\n';
}

// The names of the directory's regular files ending in ".jpg" in any case, in the order the
// system lists them, A to Z made small.
QStringList listedPictures(const QString &dir)
{
    // Reads the directory with readdir() rather than QDir, because QDir would sort the names and
    // the expected order is the raw one of the system.
    QStringList names;
    // A directory that cannot be opened gives an empty list, the same result as one without
    // pictures.
    DIR *stream = ::opendir(QFile::encodeName(dir).constData());
    if (!stream)
        return names;
    while (const dirent *entry = ::readdir(stream)) {
        // Decoded into a QString at once, since the entry's buffer may be overwritten by the next
        // readdir().
        const QString name = QFile::decodeName(entry->d_name);
        // The suffix alone is not enough: a directory called "folder.jpg" passes the first test
        // and is dropped by isFile(). Names such as "photo.jpeg" or "image.jpg.bak" fail the
        // suffix test.
        if (!name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
            !QFileInfo(dir + QLatin1Char('/') + name).isFile())
            continue;
        // Only characters below 128 are made small, so "Äpfel.JPG" becomes "Äpfel.jpg" with its
        // capital Ä kept. Calling toLower() on the whole name would give "äpfel.jpg" and no longer
        // match the dialog's list.
        QString small;
        for (QChar c : name)
            small += c.unicode() < 128 ? c.toLower() : c;
        names << small;
    }
    ::closedir(stream);
    return names;
}

} // namespace

// One settings dialog over its own temporary application directory, with a record of the
// calls it makes into the reader window.
class SettingsFixture final
{
    // Has to stay the first member: appDir is initialised from its path, and members are
    // initialised in declaration order. Being first also makes it the last destroyed, so the
    // directory outlives the dialog.
    QTemporaryDir m_dir;

public:
    SettingsFixture() : appDir(m_dir.path() + QLatin1Char('/')) {}

    // Ends with a slash, so file names are appended to it without a separator.
    const QString appDir;
    // Names of the callbacks in the order they ran. A callback that throws is recorded too,
    // because the name is added before the throw.
    QStringList calls;
    // Both flags are read when the callback runs, not when the dialog is built, so a test may set
    // them at any time before it confirms.
    bool setupFails = false;
    bool refreshFails = false;
    // Records the error boxes by text, title and icon. An empty text list at the end of a test is
    // how it shows that nothing was reported.
    ErrorBoxWatcher boxes;

    QString configPath() const { return appDir + QStringLiteral("Config.ini"); }
    QByteArray config() const { return readBytes(configPath()); }
    // From "[Comfort]" to the end of the file, which the dialog writes after [Config].
    QByteArray comfortSection() const
    {
        // Returns an empty array both when the file has no such section and when the section was
        // never written, which is what the "writes nothing" rows compare with.
        const QByteArray bytes = config();
        const qsizetype section = bytes.indexOf("[Comfort]");
        return section < 0 ? QByteArray() : bytes.mid(section);
    }
    // Replaces the whole file with a [Config] section holding just these lines. The result must be
    // checked, or a test could go on with an old or absent file.
    [[nodiscard]] bool writeConfig(const QByteArrayList &lines) const
    {
        return writeBytes(configPath(), configOf(lines));
    }

    // Builds the dialog on the first call and returns the same object afterwards, so closing and
    // opening again tests one dialog shown twice. Before open() is called it is built but not
    // shown, which is the state the layout tests look at.
    Form2 &dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<Form2>(
                appDir,
                [this] {
                    calls << QStringLiteral("setup");
                    // Keeps the file as it stands when set-up is called. Comparing it with the
                    // final file shows that all values were written before the reader was told to
                    // reload.
                    m_configAtSetup = config();
                    if (setupFails)
                        throw AppError(QStringLiteral("set-up failed"));
                },
                [this] {
                    calls << QStringLiteral("refresh");
                    if (refreshFails)
                        throw AppError(QStringLiteral("refresh failed"));
                });
        }
        return *m_dialog;
    }

    // Shows the dialog and waits until its window is active, because keyboard focus, and with it
    // the key tests, depends on that. A timeout only prints a warning, so a later focus check may
    // be the one that fails.
    Form2 &open()
    {
        Form2 &form = dialog();
        form.show();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("settings dialog not active");
        return form;
    }

    // Typed as the user types: into the focused field, key by key.
    void type(QWidget *field, const QString &text)
    {
        // Keys go to whichever widget holds the focus after this call, not to the field itself,
        // because a compound widget may pass the focus on.
        field->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    // Finds a control by object name and type, creating the dialog if need be. A wrong name or
    // type gives a null pointer, which the helpers below use without a check, so renaming a
    // control in the dialog makes them crash rather than fail.
    template <typename T> T *control(const char *name)
    {
        return dialog().findChild<T *>(QLatin1String(name));
    }
    QLineEdit *edit1() { return control<QLineEdit>("Edit1"); }
    QComboBox *combo(const char *name) { return control<QComboBox>(name); }
    QColor swatch(const char *name)
    {
        // Takes the colour from the frame's palette and not from painted pixels, so it can be read
        // while the dialog is hidden.
        return control<QFrame>(name)->palette().color(QPalette::Window);
    }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    // The texts in the order of the keys in the file, the two colours left out: Words,
    // Background-Image, Line-Height, Font-Size, ScrollTime, Width. Tests rely on the positions,
    // for example mid(2) for everything from the line height on.
    QStringList fieldTexts()
    {
        return {edit1()->text(),
                combo("ComboBox1")->currentText(),
                combo("ComboBox2")->currentText(),
                combo("Edit2")->currentText(),
                combo("ComboBox3")->currentText(),
                combo("ComboBox4")->currentText()};
    }

    const QByteArray &configAtSetup() const { return m_configAtSetup; }

private:
    // Empty until dialog() is first called. Its callbacks hold a pointer to this fixture, so the
    // fixture must not be copied or moved; the unique_ptr already rules out copying.
    std::unique_ptr<Form2> m_dialog;
    QByteArray m_configAtSetup;
};

// Each test slot is paired with a slot of the same name ending in "_data" where it has rows, and
// QTest runs it once per row. Fixtures are local to a run, so no file or dialog passes from one
// row to the next; the clipboard is the one thing they share.
class TestForm2 final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it constructs the application. The attribute has to be set by
    // then, so it cannot move to initTestCase(), which runs later.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void windowIsAFixedDialogWithCloseBoxOnly()
    {
        SettingsFixture settings;
        Form2 &form = settings.dialog();
        QCOMPARE(form.windowTitle(), QStringLiteral("系统设置"));
        QCOMPARE(form.size(), QSize(289, 377));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
        // More than one family means the font names fallbacks after the first, for systems where
        // that face is absent.
        QVERIFY(form.font().families().size() > 1);
        // The size is set in pixels, so the text keeps fitting the fixed pixel geometry whatever
        // the screen's resolution; a size in points would make pixelSize() return -1.
        QCOMPARE(form.font().pixelSize(), 12);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    }

    void controlsStandWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // The text is left out for fields, swatches and the spin box, since the test compares it
        // only for labels and buttons. The control's name doubles as the row's name in the test
        // log.
        const auto row = [](const char *name, QRect geometry, const QString &text = {}) {
            QTest::newRow(name) << QString::fromLatin1(name) << geometry << text;
        };
        row("Label1", {32, 16, 84, 12}, QStringLiteral("每页显示字数："));
        row("Edit1", {120, 8, 145, 20});
        row("Label2", {56, 48, 60, 12}, QStringLiteral("文字颜色："));
        row("Panel1", {120, 40, 25, 25});
        row("Button1", {152, 40, 113, 25}, QStringLiteral("选择颜色"));
        row("Label3", {56, 80, 60, 12}, QStringLiteral("背景颜色："));
        row("Panel2", {120, 72, 25, 25});
        row("Button2", {152, 72, 113, 25}, QStringLiteral("选择颜色"));
        row("Label4", {56, 112, 60, 12}, QStringLiteral("背景图案："));
        row("ComboBox1", {120, 104, 145, 20});
        row("Label5", {67, 144, 48, 12}, QStringLiteral("行间距："));
        row("ComboBox2", {120, 136, 145, 20});
        row("Label8", {80, 176, 36, 12}, QStringLiteral("字号："));
        row("Edit2", {120, 168, 145, 20});
        row("Label6", {55, 208, 60, 12}, QStringLiteral("滚动速度："));
        row("ComboBox3", {120, 200, 145, 20});
        row("Label7", {31, 240, 84, 12}, QStringLiteral("阅读页面宽度："));
        row("ComboBox4", {120, 232, 145, 20});
        row("Button3", {190, 264, 75, 25}, QStringLiteral("确定"));
        row("Label9", {80, 304, 36, 12}, QStringLiteral("字体："));
        row("ComboBox5", {120, 296, 145, 20});
        row("Label10", {56, 336, 60, 12}, QStringLiteral("朗读速度："));
        row("SpinBox1", {120, 328, 145, 20});
    }
    void controlsStandWhereTheyBelong()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        SettingsFixture settings;
        auto *control = settings.dialog().findChild<QWidget *>(name);
        QVERIFY(control);
        // The geometry is relative to the parent, so the coordinates in the table mean dialog
        // coordinates only if the dialog itself is the parent.
        QCOMPARE(control->parentWidget(), &settings.dialog());
        QCOMPARE(control->geometry(), geometry);
        if (auto *label = qobject_cast<QLabel *>(control))
            QCOMPARE(label->text(), text);
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            QCOMPARE(button->text(), text);
            // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
            // would then press one. Both settings must be off for enterAndEscapeDoNothing() to
            // hold.
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->text(), QString());
    }

    void comboBoxesOfferTheirChoicesInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        // Its items come from the picture directory, which is read when the dialog is shown. Here
        // the dialog is only built, so the list is still empty.
        QTest::newRow("ComboBox1 is built at showing")
            << QStringLiteral("ComboBox1") << QStringList();
        QTest::newRow("ComboBox2 line heights")
            << QStringLiteral("ComboBox2")
            << QStringList{QStringLiteral("100%"), QStringLiteral("120%"), QStringLiteral("150%"),
                           QStringLiteral("170%"), QStringLiteral("200%"), QStringLiteral("250%"),
                           QStringLiteral("300%")};
        QTest::newRow("Edit2 font sizes")
            << QStringLiteral("Edit2")
            << QStringList{QStringLiteral("10px"), QStringLiteral("12px"), QStringLiteral("14px"),
                           QStringLiteral("16px"), QStringLiteral("18px"), QStringLiteral("20px"),
                           QStringLiteral("22px"), QStringLiteral("24px"), QStringLiteral("26px"),
                           QStringLiteral("28px")};
        QTest::newRow("ComboBox3 scroll intervals")
            << QStringLiteral("ComboBox3")
            << QStringList{QStringLiteral("1"),  QStringLiteral("5"),  QStringLiteral("10"),
                           QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"),
                           QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("40"),
                           QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("55"),
                           QStringLiteral("60")};
        // The semicolon is part of the item and is stored with it: choosing index 5 writes
        // "Width=500px;". The default "600px" has none, so it is shown as free text and equals no
        // item.
        QTest::newRow("ComboBox4 widths, pixels with semicolons")
            << QStringLiteral("ComboBox4")
            << QStringList{
                   QStringLiteral("100%"),    QStringLiteral("90%"),     QStringLiteral("80%"),
                   QStringLiteral("70%"),     QStringLiteral("400px;"),  QStringLiteral("500px;"),
                   QStringLiteral("600px;"),  QStringLiteral("700px;"),  QStringLiteral("800px;"),
                   QStringLiteral("900px;"),  QStringLiteral("1000px;"), QStringLiteral("1100px;"),
                   QStringLiteral("1200px;"), QStringLiteral("1300px;"), QStringLiteral("1400px;"),
                   QStringLiteral("1500px;")};
    }
    void comboBoxesOfferTheirChoicesInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        SettingsFixture settings;
        auto *combo = settings.dialog().findChild<QComboBox *>(name);
        QVERIFY(combo);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        QCOMPARE(offered, items);
        QVERIFY(combo->isEditable());
        // Nothing is preselected before the first showing, so a value seen later came from
        // loading.
        QCOMPARE(combo->currentText(), QString());
        // With NoInsert, text typed by the user stays in the edit field and does not become a new
        // item when Enter is pressed.
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    }

    void swatchesStartInTheButtonFaceAndTakeNoFocus()
    {
        SettingsFixture settings;
        // Compared with the dialog's own button colour instead of a fixed value, because that
        // colour depends on the style and theme.
        const QColor face = settings.dialog().palette().color(QPalette::Button);
        for (const char *name : {"Panel1", "Panel2"}) {
            auto *swatch = settings.control<QFrame>(name);
            QCOMPARE(swatch->palette().color(QPalette::Window), face);
            QCOMPARE(swatch->frameShadow(), QFrame::Raised);
            QCOMPARE(swatch->focusPolicy(), Qt::NoFocus);
        }
    }

    void tabWalksTheFieldsInOrder()
    {
        SettingsFixture settings;
        Form2 &form = settings.open();
        settings.edit1()->setFocus();
        // The order follows neither the object names nor the layout: Edit2 comes after Button3
        // though it stands above it. Starting from Edit1, the eleventh Tab has to return to Edit1,
        // which also proves that the chain is closed and has no further stop.
        const QStringList order{
            QStringLiteral("ComboBox1"), QStringLiteral("ComboBox2"), QStringLiteral("ComboBox3"),
            QStringLiteral("ComboBox4"), QStringLiteral("Button1"),   QStringLiteral("Button2"),
            QStringLiteral("Button3"),   QStringLiteral("Edit2"),     QStringLiteral("ComboBox5"),
            QStringLiteral("SpinBox1"),  QStringLiteral("Edit1")};
        QStringList walked;
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            // The focus may sit on an inner widget of a combo or spin box, so the loop climbs to
            // the direct child of the dialog, whose name is in the list. If there is none, an
            // empty name is recorded and the comparison fails with a readable list.
            while (focus && focus->parentWidget() != &form)
                focus = focus->parentWidget();
            walked << (focus ? focus->objectName() : QString());
        }
        QCOMPARE(walked, order);
    }

    void firstShowingIsCentredAndLaterOnesStayWhereLeft()
    {
        SettingsFixture settings;
        Form2 &form = settings.open();
        const QPoint centre = form.screen()->availableGeometry().center();
        // Placed before the window system adds its frame, so off by at most the frame's width.
        QVERIFY(qAbs(form.geometry().center().x() - centre.x()) <= 4);
        QVERIFY(qAbs(form.geometry().center().y() - centre.y()) <= 4);
        form.move(form.pos() + QPoint(-40, 30));
        // Read back after the move rather than calculated, so the check uses the position the
        // window reported.
        const QPoint left = form.pos();
        form.close();
        settings.open();
        QCOMPARE(form.pos(), left);
    }

    void showingLoadsStoredValues()
    {
        SettingsFixture settings;
        // Separates a missing key from an odd value. "Words=" is present and stays empty instead
        // of becoming 6000, "abc" is shown as it stands, and Width is absent and so shows its
        // default "600px". The colours use digits in mixed case, and the picture named does not
        // exist.
        QVERIFY(settings.writeConfig({"Words=", "Color=#102030", "Background-Color=#A0b0C0",
                                      "Background-Image=not-there.jpg", "Line-Height=150%",
                                      "Font-Size=16px", "ScrollTime=abc", "FileList=False"}));
        settings.open();
        QCOMPARE(
            settings.fieldTexts(),
            (QStringList{QString(), QStringLiteral("not-there.jpg"), QStringLiteral("150%"),
                         QStringLiteral("16px"), QStringLiteral("abc"), QStringLiteral("600px")}));
        QCOMPARE(settings.swatch("Panel1"), QColor(0x10, 0x20, 0x30));
        QCOMPARE(settings.swatch("Panel2"), QColor(0xA0, 0xB0, 0xC0));
        QCOMPARE(settings.boxes.texts(), QStringList());
    }

    void showingWithoutConfigShowsDefaultsAndWritesNothing()
    {
        SettingsFixture settings;
        settings.open();
        QCOMPARE(
            settings.fieldTexts(),
            (QStringList{QStringLiteral("6000"), QString(), QStringLiteral("200%"),
                         QStringLiteral("14px"), QStringLiteral("30"), QStringLiteral("600px")}));
        QCOMPARE(settings.swatch("Panel1"), QColor(0, 0, 0));
        QCOMPARE(settings.swatch("Panel2"), QColor(0xE5, 0xEA, 0xEF));
        // Loading fills in defaults on screen only; the file first appears when the user confirms.
        QVERIFY(!QFile::exists(settings.configPath()));
    }

    void everyShowingReloadsTheFile()
    {
        SettingsFixture settings;
        QVERIFY(settings.writeConfig({"Words=100", "Color=#111111"}));
        Form2 &form = settings.open();
        // An edit that is never confirmed. The second showing has to replace it with the 200 from
        // the file, although it is the same dialog object.
        settings.edit1()->setText(QStringLiteral("999"));
        form.close();
        QVERIFY(settings.writeConfig({"Words=200", "Color=#222222"}));
        settings.open();
        QCOMPARE(settings.edit1()->text(), QStringLiteral("200"));
        QCOMPARE(settings.swatch("Panel1"), QColor(0x22, 0x22, 0x22));
    }

    void unreadableColourIsReportedAndLaterFieldsKeepTheirContents_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("panel1Loaded");
        // The message shows how the value is rebuilt before it is read as a number: the first
        // character is dropped and the pairs are reversed, so "#ghijkl" splits into gh, ij, kl and
        // becomes "$klijgh".
        QTest::newRow("text colour of six non-digits")
            << QByteArray("Color=#ghijkl")
            << QStringLiteral("'$klijgh' is not a valid integer value.") << false;
        // With nothing after the "=" all three pairs are empty and only the "$" is left. The text
        // colour is read before the background colour, so Panel1 has already taken its new value
        // in this row.
        QTest::newRow("background colour left empty")
            << QByteArray("Background-Color=")
            << QStringLiteral("'$' is not a valid integer value.") << true;
    }
    void unreadableColourIsReportedAndLaterFieldsKeepTheirContents()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QString, message);
        QFETCH(bool, panel1Loaded);
        SettingsFixture settings;
        // The first showing loads good values throughout, so that each field holds something
        // recognisable that the failing second showing may or may not replace.
        QVERIFY(settings.writeConfig({"Words=111", "Color=#010101", "Background-Color=#020202",
                                      "Background-Image=first.jpg", "Line-Height=120%",
                                      "Font-Size=12px", "ScrollTime=5", "Width=80%"}));
        Form2 &form = settings.open();
        const QStringList earlier = settings.fieldTexts();
        form.close();

        QByteArrayList lines{"Words=222",
                             "Color=#030303",
                             "Background-Color=#040404",
                             "Background-Image=second.jpg",
                             "Line-Height=300%",
                             "Font-Size=28px",
                             "ScrollTime=60",
                             "Width=70%"};
        // Cuts the key with its "=", so "Color=#ghijkl" gives "Color=". Matching at the start of
        // the line keeps it from also replacing the "Background-Color=" line.
        const QByteArray badKey = badLine.left(badLine.indexOf('=') + 1);
        for (QByteArray &line : lines) {
            if (line.startsWith(badKey))
                line = badLine;
        }
        QVERIFY(settings.writeConfig(lines));
        QVERIFY(QDir().mkpath(settings.appDir + QStringLiteral("BGImage")));
        // Added between the two showings, so its presence in the list later proves that the list
        // was rebuilt by the showing that failed.
        QVERIFY(writeBytes(settings.appDir + QStringLiteral("BGImage/new.jpg"), "jpeg"));
        settings.open();

        QCOMPARE(settings.boxes.texts(), QStringList{message});
        QCOMPARE(settings.boxes.titles(), QStringList{applicationTitle()});
        QCOMPARE(settings.boxes.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        // The error is reported but does not prevent the showing; the dialog stays usable with a
        // mixture of new and earlier values.
        QVERIFY(form.isVisible());
        QCOMPARE(settings.edit1()->text(), QStringLiteral("222"));
        // Loading stops at the bad colour. If that is the text colour, Panel1 keeps (1, 1, 1) from
        // the first showing; if it is the background colour, Panel1 is already (3, 3, 3). Panel2
        // keeps its earlier colour either way.
        QCOMPARE(settings.swatch("Panel1"), panel1Loaded ? QColor(3, 3, 3) : QColor(1, 1, 1));
        QCOMPARE(settings.swatch("Panel2"), QColor(2, 2, 2));
        auto *pictures = settings.combo("ComboBox1");
        // Two items, the empty one and new.jpg: the list is refilled before the colours are read.
        // Refilling also clears the shown text, and "second.jpg" is never reached, which is why
        // the picture field is empty and left out of the comparison below.
        QCOMPARE(pictures->count(), 2);
        QCOMPARE(pictures->itemText(1), QStringLiteral("new.jpg"));
        QCOMPARE(pictures->currentText(), QString());
        QCOMPARE(settings.fieldTexts().mid(2), earlier.mid(2));
    }

    void unreadableColourAtTheFirstShowingLeavesTheFieldsEmpty()
    {
        SettingsFixture settings;
        QVERIFY(settings.writeConfig({"Words=5", "Color=red?", "Line-Height=150%"}));
        const QColor face = settings.dialog().palette().color(QPalette::Button);
        Form2 &form = settings.open();
        // "red?" has only four characters: dropping the first leaves "ed" and "?", and the
        // reversed pairs give "$?ed".
        QCOMPARE(settings.boxes.texts(),
                 QStringList{QStringLiteral("'$?ed' is not a valid integer value.")});
        QVERIFY(form.isVisible());
        // Defaults do not step in for fields that loading did not reach, so they are as empty as
        // when the dialog was built. Words is read before the colours and is therefore filled.
        QCOMPARE(settings.fieldTexts(), (QStringList{QStringLiteral("5"), QString(), QString(),
                                                     QString(), QString(), QString()}));
        QCOMPARE(settings.swatch("Panel1"), face);
        QCOMPARE(settings.swatch("Panel2"), face);
    }

    void confirmingStoresTheFieldsAsTypedThenReloadsAndRedraws()
    {
        SettingsFixture settings;
        // The file holds a foreign section, foreign keys between the dialog's own and a colour in
        // small letters, to show what storing leaves alone and what it rewrites.
        QVERIFY(writeBytes(settings.configPath(),
                           "[Other]\nkeep=1\n[Config]\nWords=6000\nFileList=False\n"
                           "Color=#e5eaef\nPage=7\n"));
        settings.open();
        settings.edit1()->clear();
        // The leading zeros have to survive, since the field is stored as text and not as a
        // number.
        QTest::keyClicks(settings.edit1(), QStringLiteral("0042"));
        settings.combo("ComboBox1")->setEditText(QStringLiteral("我的 图.jpg"));
        settings.combo("ComboBox2")->clearEditText();
        // Typed key by key on purpose. An editable combo box completes inline by default, which
        // would turn "1" into "100%"; the stored "Line-Height=1" shows that this does not happen.
        settings.type(settings.combo("ComboBox2"), QStringLiteral("1"));
        settings.combo("Edit2")->setCurrentIndex(9);
        settings.combo("ComboBox3")->setEditText(QString());
        settings.combo("ComboBox4")->setCurrentIndex(5);

        settings.click("Button3");

        // Keys already present are replaced where they stand, and missing ones are added at the
        // end of [Config] in the dialog's order. [Other], FileList and Page are unchanged, the
        // colour comes back in capitals, and the picture name is stored as UTF-8.
        const QByteArray stored("[Other]\nkeep=1\n[Config]\nWords=0042\nFileList=False\n"
                                "Color=#E5EAEF\nPage=7\nBackground-Color=#E5EAEF\n"
                                "Background-Image=\xE6\x88\x91\xE7\x9A\x84 \xE5\x9B\xBE.jpg\n"
                                "Line-Height=1\nFont-Size=28px\nScrollTime=\nWidth=500px;\n");
        QCOMPARE(settings.config(), stored);
        QCOMPARE(settings.calls, (QStringList{QStringLiteral("setup"), QStringLiteral("refresh")}));
        // Equality with the final file means that set-up ran after the last write, so the reader
        // never loads a half-stored configuration.
        QCOMPARE(settings.configAtSetup(), stored);
        QVERIFY(!settings.dialog().isVisible());
        QCOMPARE(settings.dialog().result(), int(QDialog::Accepted));
        QCOMPARE(settings.boxes.texts(), QStringList());
    }

    void confirmingWithoutConfigWritesTheEightKeysInOrder()
    {
        SettingsFixture settings;
        settings.open();
        settings.click("Button3");
        // The defaults on screen are written out as values. There is no [Comfort] section, because
        // the font and the speech rate were left untouched.
        QCOMPARE(settings.config(), QByteArray("[Config]\nWords=6000\nColor=#000000\n"
                                               "Background-Color=#E5EAEF\nBackground-Image=\n"
                                               "Line-Height=200%\nFont-Size=14px\nScrollTime=30\n"
                                               "Width=600px\n"));
    }

    // The font field lists the families that draw Chinese after "默认", the view's own faces;
    // its choice goes to [Comfort], where "默认" leaves no family.
    void fontFieldKeepsItsChoiceInTheComfortSection_data()
    {
        QTest::addColumn<QByteArray>("comfort");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray serif("[Comfort]\nFont=Noto Serif CJK SC\n");
        QTest::newRow("a family chosen") << QByteArray() << QStringLiteral("默认")
                                         << QStringLiteral("Noto Serif CJK SC") << serif;
        // An unchanged choice leaves the file without a [Comfort] section, whereas going back from
        // a family to the default writes an empty "Font=" over the old one.
        QTest::newRow("the default kept writes nothing")
            << QByteArray() << QStringLiteral("默认") << QStringLiteral("默认") << QByteArray();
        QTest::newRow("the default chosen clears the family")
            << serif << QStringLiteral("Noto Serif CJK SC") << QStringLiteral("默认")
            << QByteArray("[Comfort]\nFont=\n");
        const QByteArray missing("[Comfort]\nFont=No Such Face\n");
        QTest::newRow("a family kept by hand and not installed stays")
            << missing << QStringLiteral("No Such Face") << QStringLiteral("No Such Face")
            << missing;
    }
    void fontFieldKeepsItsChoiceInTheComfortSection()
    {
        QFETCH(QByteArray, comfort);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, stored);
        SettingsFixture settings;
        // The section is placed after [Config], as comfortSection() returns everything from its
        // header to the end of the file.
        QVERIFY(writeBytes(settings.configPath(), configOf({"Words=6000"}) + comfort));
        settings.open();
        QComboBox *fonts = settings.combo("ComboBox5");
        QVERIFY(!fonts->isEditable());
        QCOMPARE(fonts->itemText(0), QStringLiteral("默认"));
        // Above 0 means found and after the default item; a missing family would give -1. The two
        // families must be installed on the machine that runs the tests.
        QVERIFY(fonts->findText(QStringLiteral("Noto Serif CJK SC")) > 0);
        QVERIFY(fonts->findText(QStringLiteral("Noto Sans Mono CJK SC")) > 0);
        QCOMPARE(fonts->currentText(), shown);
        // For the family that is not installed this works only because the dialog adds the stored
        // name to the list; otherwise findText() would give -1 and clear the choice.
        fonts->setCurrentIndex(fonts->findText(chosen));
        settings.click("Button3");
        QCOMPARE(settings.comfortSection(), stored);
    }

    // The pace of reading aloud, -10 ... 10, goes to [Comfort]; the voice's own 0 leaves none.
    void speechRateFieldKeepsItsChoiceInTheComfortSection_data()
    {
        QTest::addColumn<QByteArray>("comfort");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("a faster pace chosen")
            << QByteArray() << 0 << 4 << QByteArray("[Comfort]\nRate=4\n");
        QTest::newRow("the voice's own kept writes nothing")
            << QByteArray() << 0 << 0 << QByteArray();
        QTest::newRow("a stored pace read back and slowed")
            << QByteArray("[Comfort]\nRate=4\n") << 4 << -10 << QByteArray("[Comfort]\nRate=-10\n");
        // The spin box limits 99 to 10, but the user has not changed the field, so confirming must
        // leave the 99 in the file. Storing the shown value regardless would replace it with 10.
        QTest::newRow("a pace beyond the field shows at its end")
            << QByteArray("[Comfort]\nRate=99\n") << 10 << 10 << QByteArray("[Comfort]\nRate=99\n");
        // Text that is no number shows as 0 and, being unchanged, also stays in the file as it
        // was.
        QTest::newRow("no number reads as the voice's own")
            << QByteArray("[Comfort]\nRate=fast\n") << 0 << 0
            << QByteArray("[Comfort]\nRate=fast\n");
    }
    void speechRateFieldKeepsItsChoiceInTheComfortSection()
    {
        QFETCH(QByteArray, comfort);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QByteArray, stored);
        SettingsFixture settings;
        QVERIFY(writeBytes(settings.configPath(), configOf({"Words=6000"}) + comfort));
        settings.open();
        auto *rate = settings.control<QSpinBox>("SpinBox1");
        QCOMPARE(rate->minimum(), -10);
        QCOMPARE(rate->maximum(), 10);
        QCOMPARE(rate->value(), shown);
        rate->setValue(chosen);
        settings.click("Button3");
        QCOMPARE(settings.comfortSection(), stored);
        // Opening again reads the rate back from the file just stored, so the row covers writing
        // and reading. With 99 still in the file the field must show 10 once more.
        settings.open();
        QCOMPARE(settings.control<QSpinBox>("SpinBox1")->value(), qBound(-10, chosen, 10));
    }

    void aFailedWriteKeepsTheDialogOpenAndCallsNothing()
    {
        SettingsFixture settings;
        Form2 &form = settings.open();
        // A directory in the place of Config.ini makes the write fail whatever the user's
        // permissions. It is created after the dialog is open, so that loading is not affected.
        QVERIFY(QDir().mkpath(settings.configPath()));
        settings.click("Button3");
        QCOMPARE(settings.boxes.texts(), QStringList{QStringLiteral("Unable to write to ") +
                                                     settings.configPath() + QLatin1Char('.')});
        QVERIFY(form.isVisible());
        QCOMPARE(settings.calls, QStringList());
        // Still a directory, so the failed write did not remove or replace what was there.
        QVERIFY(QFileInfo(settings.configPath()).isDir());
    }

    void aFailingReaderKeepsTheDialogOpenAfterTheWrites_data()
    {
        QTest::addColumn<bool>("setupFails");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // Set-up runs first and its failure ends the sequence, so "refresh" is missing from the
        // calls. The message gains a full stop that the thrown text does not have.
        QTest::newRow("set-up fails, no redraw")
            << true << QStringList{QStringLiteral("setup")} << QStringLiteral("set-up failed.");
        QTest::newRow("redraw fails")
            << false << QStringList{QStringLiteral("setup"), QStringLiteral("refresh")}
            << QStringLiteral("refresh failed.");
    }
    void aFailingReaderKeepsTheDialogOpenAfterTheWrites()
    {
        QFETCH(bool, setupFails);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        SettingsFixture settings;
        settings.setupFails = setupFails;
        // Exactly one of the two callbacks fails in a row, so the reported message can be traced
        // to it.
        settings.refreshFails = !setupFails;
        Form2 &form = settings.open();
        settings.edit1()->setText(QStringLiteral("77"));
        settings.click("Button3");
        QCOMPARE(settings.calls, calls);
        QCOMPARE(settings.boxes.texts(), QStringList{message});
        QVERIFY(form.isVisible());
        // The values were stored before the reader failed and are not taken back. Width is the
        // last key written, so finding it shows that the writing had finished.
        QVERIFY(settings.config().contains("Words=77\n"));
        QVERIFY(settings.config().contains("Width=600px\n"));
    }

    void closingByTheCloseBoxStoresNothing()
    {
        SettingsFixture settings;
        QVERIFY(settings.writeConfig({"Words=10", "Color=#123456"}));
        const QByteArray before = settings.config();
        Form2 &form = settings.open();
        settings.edit1()->setText(QStringLiteral("99"));
        settings.combo("ComboBox4")->setEditText(QStringLiteral("90%"));
        // Has to be registered before the click: the colour dialog is answered while the click is
        // being handled, and the swatch is compared directly after it.
        const auto watch = whenModal<QColorDialog>([](QColorDialog *colors) {
            colors->setCurrentColor(QColor(0xFE, 0xDC, 0xBA));
            colors->accept();
        });
        settings.click("Button1");
        QCOMPARE(settings.swatch("Panel1"), QColor(0xFE, 0xDC, 0xBA));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // The accepted colour lives only in the swatch until Button3 is pressed, so closing loses
        // it along with the typed texts, and the next showing takes everything from the file
        // again.
        QCOMPARE(settings.config(), before);
        QCOMPARE(settings.calls, QStringList());

        settings.open();
        QCOMPARE(settings.edit1()->text(), QStringLiteral("10"));
        QCOMPARE(settings.swatch("Panel1"), QColor(0x12, 0x34, 0x56));
    }

    void enterAndEscapeDoNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        // A QDialog normally closes on Escape, and Enter presses its default button. These rows
        // require that neither happens, whether the focus is in a text field, a combo box or, for
        // Escape, on a button.
        QTest::newRow("Esc in the characters field")
            << QStringLiteral("Edit1") << int(Qt::Key_Escape);
        QTest::newRow("Esc in a combo box") << QStringLiteral("ComboBox2") << int(Qt::Key_Escape);
        QTest::newRow("Esc on a button") << QStringLiteral("Button3") << int(Qt::Key_Escape);
        QTest::newRow("Enter in the characters field")
            << QStringLiteral("Edit1") << int(Qt::Key_Return);
        QTest::newRow("Enter in a combo box") << QStringLiteral("ComboBox4") << int(Qt::Key_Return);
    }
    void enterAndEscapeDoNothing()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        SettingsFixture settings;
        Form2 &form = settings.open();
        auto *target = form.findChild<QWidget *>(field);
        target->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(form.isVisible());
        QCOMPARE(settings.calls, QStringList());
        // No file was there at the start, so its absence proves that the key did not trigger a
        // store.
        QVERIFY(!QFile::exists(settings.configPath()));
    }

    void enterOnAFocusedButtonPressesIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
        // The keypad key arrives with KeypadModifier set, so the dialog cannot simply ask for no
        // modifiers at all; it must let this one through and still refuse Shift and Ctrl.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }
    void enterOnAFocusedButtonPressesIt()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pressed);
        SettingsFixture settings;
        Form2 &form = settings.open();
        settings.edit1()->setText(QStringLiteral("77"));
        auto *ok = settings.control<QPushButton>("Button3");
        ok->setFocus();
        QCOMPARE(QApplication::focusWidget(), ok);
        // With auto-default off, QPushButton itself reacts to Space but not to Enter, so a press
        // here comes from the dialog's own key handling.
        QTest::keyClick(ok, Qt::Key(key), modifiers);
        QCOMPARE(form.isVisible(), !pressed);
        const QStringList confirmed{QStringLiteral("setup"), QStringLiteral("refresh")};
        QCOMPARE(settings.calls, pressed ? confirmed : QStringList());
        QCOMPARE(QFile::exists(settings.configPath()), pressed);
        // The newline in front makes sure a whole line is matched and not the end of a longer key.
        if (pressed)
            QVERIFY(settings.config().contains("\nWords=77\n"));
    }

    void enterOnAColourButtonOpensTheColourDialog()
    {
        SettingsFixture settings;
        settings.open();
        bool shown = false;
        // Only notes that the dialog appeared and then cancels it. Without an answer the modal
        // dialog would stay open and the test would not get past the key press.
        const auto watch = whenModal<QColorDialog>([&shown](QColorDialog *colors) {
            shown = true;
            colors->reject();
        });
        auto *button = settings.control<QPushButton>("Button2");
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(shown);
        QVERIFY(settings.dialog().isVisible());
    }

    void typingIntoTheCharactersFieldPassesOnlyDigitsAndBackspace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits pass")
            << QStringLiteral("0123456789") << QStringLiteral("0123456789");
        QTest::newRow("letters, blanks and signs are dropped")
            << QStringLiteral("1a 2-+3.x") << QStringLiteral("123");
        // "12" is typed, backspace leaves "1", and the 3 makes it "13".
        QTest::newRow("backspace passes") << QStringLiteral("12\b3") << QStringLiteral("13");
        // The full-width １ counts as a digit in Unicode, so a filter built on QChar::isDigit()
        // would let it in; only the characters 0 to 9 may pass.
        QTest::newRow("full-width digits are dropped")
            << QStringLiteral("１2") << QStringLiteral("2");
        QTest::newRow("Chinese is dropped") << QStringLiteral("六千6000") << QStringLiteral("6000");
    }
    void typingIntoTheCharactersFieldPassesOnlyDigitsAndBackspace()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        SettingsFixture settings;
        settings.open();
        QLineEdit *edit = settings.edit1();
        // Needed because opening without a file fills the field with the default 6000.
        edit->clear();
        // Each character is sent as the text of a key event, since keyClick() takes a plain char
        // and could not carry the Chinese or full-width ones. Backspace goes as a real key,
        // because the line edit deletes by key and not by text.
        for (QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
        QCOMPARE(edit->text(), shown);
    }

    void keysThatTypeNoCharacterStillWork()
    {
        SettingsFixture settings;
        settings.open();
        QLineEdit *edit = settings.edit1();
        edit->setText(QStringLiteral("1234"));
        edit->setCursorPosition(4);
        // Two steps left from the end put the cursor between 2 and 3, so deleting forward removes
        // the 3 and leaves "124". A filter that refused DEL by its text, as it does other control
        // characters, would leave "1234".
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Left);
        // The window system types DEL with the Delete key, which only deletes forward.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Delete, QStringLiteral("\x7f"),
                            Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("124"));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QStringLiteral("9"));
        QCOMPARE(edit->text(), QStringLiteral("9124"));
    }

    void controlCharactersAreDropped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+V types a control character, so it does not paste")
            << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("\x16");
        QTest::newRow("Ctrl+A types a control character, so it does not select")
            << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("\x01");
        QTest::newRow("Enter types a carriage return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << QStringLiteral("\r");
    }
    void controlCharactersAreDropped()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        SettingsFixture settings;
        settings.open();
        QLineEdit *edit = settings.edit1();
        // Gives Ctrl+V something it could paste: if the key got through, the field would read
        // "12555".
        QApplication::clipboard()->setText(QStringLiteral("555"));
        edit->setText(QStringLiteral("12"));
        // Built by hand so that the event carries the control character as its text, which is what
        // the filter judges by.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(edit, &press);
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(edit->selectedText(), QString());
    }

    void pastedTextIsNotFiltered()
    {
        SettingsFixture settings;
        settings.open();
        QLineEdit *edit = settings.edit1();
        edit->setText(QStringLiteral("1"));
        edit->end(false);
        QApplication::clipboard()->setText(QStringLiteral("a-2"));
        // Calls the paste function directly, without a key event, so the digit filter is not
        // involved and "a-2" goes in whole after the 1.
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("1a-2"));
    }

    void pictureListHoldsTheJpegFilesInListingOrderInSmallLetters()
    {
        SettingsFixture settings;
        const QString pictures = settings.appDir + QStringLiteral("BGImage");
        QVERIFY(QDir().mkpath(pictures));
        // Covers the suffix in several spellings, a hidden file, near misses such as "photo.jpeg",
        // and a name with a letter outside ASCII, given here as UTF-8 bytes.
        for (const char *name : {"Zebra.JPG", "apple.jpg", ".hidden.jpg", "Mixed.Jpg", "notes.txt",
                                 "photo.jpeg", "\xC3\x84pfel.JPG", "image.jpg.bak", "b.jpg"})
            QVERIFY(writeBytes(pictures + QLatin1Char('/') + QString::fromUtf8(name), "jpeg"));
        QVERIFY(QDir().mkpath(pictures + QStringLiteral("/folder.jpg")));
        QVERIFY(settings.writeConfig({"Background-Image=mixed.jpg"}));

        settings.open();
        auto *combo = settings.combo("ComboBox1");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // The order depends on the file system, so it cannot be written down here and is read from
        // the same directory. The empty item always comes first.
        const QStringList expected = QStringList{QString()} + listedPictures(pictures);
        QCOMPARE(items, expected);
        // A second check against fixed names, as the first would still pass if listedPictures()
        // and the dialog made the same mistake. Comparing sets leaves the order out.
        QCOMPARE(QSet<QString>(items.begin(), items.end()),
                 (QSet<QString>{QString(), QStringLiteral("zebra.jpg"), QStringLiteral("apple.jpg"),
                                QStringLiteral(".hidden.jpg"), QStringLiteral("mixed.jpg"),
                                QStringLiteral("Äpfel.jpg"), QStringLiteral("b.jpg")}));
        QCOMPARE(combo->currentText(), QStringLiteral("mixed.jpg"));
    }

    void withoutPictureFolderOnlyTheEmptyItemIsListed()
    {
        SettingsFixture settings;
        QVERIFY(settings.writeConfig({"Background-Image=gone.jpg"}));
        settings.open();
        auto *combo = settings.combo("ComboBox1");
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QString());
        // The stored name is shown though it is no item, so confirming would not lose a picture
        // setting whose file is absent.
        QCOMPARE(combo->currentText(), QStringLiteral("gone.jpg"));
    }

    void choosingAColour_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("swatch");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("text colour")
            << QByteArray("Button1") << QByteArray("Panel1") << QByteArray("Color=");
        QTest::newRow("background colour")
            << QByteArray("Button2") << QByteArray("Panel2") << QByteArray("Background-Color=");
    }
    void choosingAColour()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, swatch);
        QFETCH(QByteArray, key);
        SettingsFixture settings;
        QVERIFY(settings.writeConfig({"Color=#102030", "Background-Color=#405060"}));
        settings.open();
        const QColor stored = settings.swatch(swatch.constData());

        QColor offered;
        // Sets another colour before cancelling, so the check below proves that the dialog's
        // current colour is ignored unless it is accepted. The colour offered at the start must be
        // the one in the swatch.
        const auto rejecting = whenModal<QColorDialog>([&offered](QColorDialog *colors) {
            offered = colors->currentColor();
            colors->setCurrentColor(Qt::yellow);
            colors->reject();
        });
        settings.click(button.constData());
        QCOMPARE(offered, stored);
        QCOMPARE(settings.swatch(swatch.constData()), stored);

        const auto accepting = whenModal<QColorDialog>([](QColorDialog *colors) {
            colors->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
            colors->accept();
        });
        settings.click(button.constData());
        QCOMPARE(settings.swatch(swatch.constData()), QColor(0xAB, 0xCD, 0xEF));
        // Accepting the colour changes the swatch alone; the file follows when Button3 is clicked.
        QVERIFY(!settings.config().contains("ABCDEF"));

        settings.click("Button3");
        // Without the leading newline, "Color=" would also match inside "Background-Color=", and
        // the first row could pass with the wrong key written.
        QVERIFY(settings.config().contains('\n' + key + "#ABCDEF\n"));
    }
};

// Constructs the application after initMain() and runs the slots in the order they are declared.
// The moc output has to be included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"

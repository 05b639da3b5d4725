/*
 * Builds the settings dialog at fixed pixel places and carries values between its fields and the
 * config file. Each time the dialog is shown the fields are filled from the file; until the
 * confirm button is pressed, edits live in the controls alone, so closing the window drops them.
 * Confirming writes the fields back, then runs the two callbacks given at construction, set-up
 * before page refresh, and closes the dialog.
 */
#include "app/form2.h"

#include "settings/colortext.h"
#include "settings/comfortsettings.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/picturelist.h"
#include "widgets/dialogframe.h"
#include "widgets/errorbox.h"
#include "widgets/pushbutton.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

namespace {

constexpr QSize ClientSize(289, 377);

// Sized in pixels because the controls stand at pixel coordinates; a point size would grow with
// the screen's resolution and overrun them. The later families serve when the first is missing or
// lacks a character.
QFont dialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    return font;
}

// Hands back the control in its own type, so creating, naming and placing it fit in one
// assignment. The name matters beyond display: buildControls finds labels and fields again by it.
template <typename Control> Control *place(Control *control, const char *name, QRect geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// The pointer is not kept: the parent owns the label, and its name is the way back to it.
void addLabel(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    place(new QLabel(text, parent), name, geometry);
}

QPushButton *addButton(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    return place(new PushButton(text, parent), name, geometry);
}

// Editable and unsorted; typing neither adds items nor completes from them, so the text
// stored is the text typed.
QComboBox *addComboBox(QWidget *parent, const char *name, QRect geometry,
                       const QStringList &items = {})
{
    auto *combo = place(new QComboBox(parent), name, geometry);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Must follow setEditable, which makes the line edit and its completer; without a line edit
    // there is nothing to set.
    combo->setCompleter(nullptr);
    combo->addItems(items);
    // Adding items to an empty box selects the first one, so its text is cleared here.
    combo->setEditText(QString());
    return combo;
}

// The installed families that draw Chinese, after the view's own faces as "默认" (no family).
void fillFontFamilies(QComboBox *combo, const QString &stored)
{
    combo->clear();
    combo->addItem(QStringLiteral("默认"), QString());
    QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    // A family kept by hand that is not installed stays as it is until another is chosen.
    if (!stored.isEmpty() && !families.contains(stored))
        families.prepend(stored);
    // The name goes in twice, as the caption and as the data that is searched for and stored.
    for (const QString &family : std::as_const(families))
        combo->addItem(family, family);
    // findData gives -1 when nothing matches, and qMax turns that into 0, the default entry. An
    // empty stored name ends at 0 as well, since that entry's data is empty.
    combo->setCurrentIndex(qMax(0, combo->findData(stored)));
}

QFrame *addSwatch(QWidget *parent, const char *name, QRect geometry)
{
    auto *swatch = place(new QFrame(parent), name, geometry);
    swatch->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fillWithButtonFace(swatch);
    return swatch;
}

// The palette is the only place a chosen colour is held: the swatch shows it, the colour dialog
// starts from it and saving reads it.
QColor swatchColor(const QFrame *swatch)
{
    return swatch->palette().color(QPalette::Window);
}

// Works on a copy of the palette and changes the Window role alone, the same role swatchColor
// reads.
void setSwatchColor(QFrame *swatch, const QColor &color)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, color);
    swatch->setPalette(palette);
}

} // namespace

// Both callbacks are kept for Button3Click. The connections and the event filter come after
// buildControls, which creates the controls they are attached to.
Form2::Form2(ProgramFolders folders, std::function<void()> rerunSetup,
             std::function<void()> refreshPage, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_folders(std::move(folders)),
      m_rerunSetup(std::move(rerunSetup)), m_refreshPage(std::move(refreshPage))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFont(dialogFont());
    fillWithButtonFace(this);
    buildControls();
    fixSizeAndCentre(this, ClientSize);

    connectGuarded(m_button1, &QPushButton::clicked, this, &Form2::Button1Click);
    connectGuarded(m_button2, &QPushButton::clicked, this, &Form2::Button2Click);
    connectGuarded(m_button3, &QPushButton::clicked, this, &Form2::Button3Click);
    m_edit1->installEventFilter(this);
}

// Creates the controls as children of the dialog, which deletes them. Coordinates are pixels
// within ClientSize: fields start at x 120 and are 145 wide, so they end at 265, 24 short of the
// width of 289. The last row ends at y 348 of 377, so another row at the usual step of 32 needs a
// taller ClientSize.
void Form2::buildControls()
{
    addLabel(this, "Label1", QStringLiteral("每页显示字数："), {32, 16, 84, 12});
    m_edit1 = place(new QLineEdit(this), "Edit1", {120, 8, 145, 20});
    // Input methods deliver their text outside key presses, past the digit filter.
    m_edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    addLabel(this, "Label2", QStringLiteral("文字颜色："), {56, 48, 60, 12});
    m_panel1 = addSwatch(this, "Panel1", {120, 40, 25, 25});
    m_button1 = addButton(this, "Button1", QStringLiteral("选择颜色"), {152, 40, 113, 25});
    addLabel(this, "Label3", QStringLiteral("背景颜色："), {56, 80, 60, 12});
    m_panel2 = addSwatch(this, "Panel2", {120, 72, 25, 25});
    m_button2 = addButton(this, "Button2", QStringLiteral("选择颜色"), {152, 72, 113, 25});
    addLabel(this, "Label4", QStringLiteral("背景图案："), {56, 112, 60, 12});
    m_comboBox1 = addComboBox(this, "ComboBox1", {120, 104, 145, 20});
    addLabel(this, "Label5", QStringLiteral("行间距："), {67, 144, 48, 12});
    m_comboBox2 =
        addComboBox(this, "ComboBox2", {120, 136, 145, 20},
                    {QStringLiteral("100%"), QStringLiteral("120%"), QStringLiteral("150%"),
                     QStringLiteral("170%"), QStringLiteral("200%"), QStringLiteral("250%"),
                     QStringLiteral("300%")});
    addLabel(this, "Label8", QStringLiteral("字号："), {80, 176, 36, 12});
    m_edit2 = addComboBox(this, "Edit2", {120, 168, 145, 20},
                          {QStringLiteral("10px"), QStringLiteral("12px"), QStringLiteral("14px"),
                           QStringLiteral("16px"), QStringLiteral("18px"), QStringLiteral("20px"),
                           QStringLiteral("22px"), QStringLiteral("24px"), QStringLiteral("26px"),
                           QStringLiteral("28px")});
    addLabel(this, "Label6", QStringLiteral("滚动速度："), {55, 208, 60, 12});
    m_comboBox3 = addComboBox(this, "ComboBox3", {120, 200, 145, 20},
                              {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                               QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"),
                               QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("40"),
                               QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("55"),
                               QStringLiteral("60")});
    addLabel(this, "Label7", QStringLiteral("阅读页面宽度："), {31, 240, 84, 12});
    // An entry's text is stored as it stands, the semicolon included.
    m_comboBox4 =
        addComboBox(this, "ComboBox4", {120, 232, 145, 20},
                    {QStringLiteral("100%"), QStringLiteral("90%"), QStringLiteral("80%"),
                     QStringLiteral("70%"), QStringLiteral("400px;"), QStringLiteral("500px;"),
                     QStringLiteral("600px;"), QStringLiteral("700px;"), QStringLiteral("800px;"),
                     QStringLiteral("900px;"), QStringLiteral("1000px;"), QStringLiteral("1100px;"),
                     QStringLiteral("1200px;"), QStringLiteral("1300px;"),
                     QStringLiteral("1400px;"), QStringLiteral("1500px;")});
    m_button3 = addButton(this, "Button3", QStringLiteral("确定"), {190, 264, 75, 25});
    addLabel(this, "Label9", QStringLiteral("字体："), {80, 304, 36, 12});
    m_comboBox5 = place(new QComboBox(this), "ComboBox5", {120, 296, 145, 20});
    addLabel(this, "Label10", QStringLiteral("朗读速度："), {56, 336, 60, 12});
    m_spinBox1 = place(new QSpinBox(this), "SpinBox1", {120, 328, 145, 20});
    // QSpinBox holds values to its range, so a rate set later cannot fall outside these bounds.
    m_spinBox1->setRange(SlowestSpeechRate, FastestSpeechRate);

    // Each field is named by its label, as a screen reader reads it.
    findChild<QWidget *>(QStringLiteral("Button1"))
        ->setAccessibleName(QStringLiteral("选择文字颜色"));
    findChild<QWidget *>(QStringLiteral("Button2"))
        ->setAccessibleName(QStringLiteral("选择背景颜色"));
    // The findChild results are used unchecked, so each name here must match one given above. The
    // two colour labels are left out: their swatches take no input, and the buttons beside them
    // carry spoken names instead.
    for (const auto &[label, field] : {std::pair{"Label1", "Edit1"},
                                       {"Label4", "ComboBox1"},
                                       {"Label5", "ComboBox2"},
                                       {"Label8", "Edit2"},
                                       {"Label6", "ComboBox3"},
                                       {"Label7", "ComboBox4"},
                                       {"Label9", "ComboBox5"},
                                       {"Label10", "SpinBox1"}})
        findChild<QLabel *>(QLatin1String(label))
            ->setBuddy(findChild<QWidget *>(QLatin1String(field)));
    // One colour dialog serves both swatches; chooseColor sets its starting colour each time.
    m_colorDialog1 = new QColorDialog(this);
    m_colorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    m_colorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    // Tab follows this list, not the order from top to bottom: the colour buttons come after the
    // first four combo boxes. Each neighbouring pair is linked in turn, so a new control needs a
    // place in the list.
    const QList<QWidget *> tabOrder{m_edit1,     m_comboBox1, m_comboBox2, m_comboBox3,
                                    m_comboBox4, m_button1,   m_button2,   m_button3,
                                    m_edit2,     m_comboBox5, m_spinBox1};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Refilling then would throw away edits not yet saved.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

// Refills every field from the file, so nothing is left over from an earlier showing that was
// closed without confirming.
void Form2::FormShow()
{
    // Cleared first, or a second showing would list the pictures twice. The blank entry lets the
    // reader choose no picture.
    m_comboBox1->clear();
    m_comboBox1->addItem(QString());
    m_comboBox1->addItems(pictureNames(m_folders.pictureFolders()));

    ConfigFile config(configFilePath(m_folders.config()));
    m_edit1->setText(readKey(config, ConfigKeys::Words));
    const PageColors colors = pageColors(config.snapshot());
    setSwatchColor(m_panel1, HtmlToColor(colors.text));
    setSwatchColor(m_panel2, HtmlToColor(colors.background));
    // Set after the items, since adding the first one changes the text. A stored value that is not
    // in the list is still shown.
    m_comboBox1->setEditText(readKey(config, ConfigKeys::BackgroundImage));
    m_comboBox2->setEditText(readKey(config, ConfigKeys::LineHeight));
    m_edit2->setEditText(readKey(config, ConfigKeys::FontSize));
    m_comboBox3->setEditText(readKey(config, ConfigKeys::ScrollTime));
    m_comboBox4->setEditText(readKey(config, ConfigKeys::Width));
    fillFontFamilies(m_comboBox5, pageFontFamily(config.snapshot()));
    m_spinBox1->setValue(speechRate(config.snapshot()));
}

void Form2::Button1Click()
{
    chooseColor(m_panel1);
}

void Form2::Button2Click()
{
    chooseColor(m_panel2);
}

// Starts from the swatch's present colour. A cancelled choice changes nothing, and an accepted one
// changes only the swatch until Button3Click saves it.
void Form2::chooseColor(QFrame *swatch)
{
    m_colorDialog1->setCurrentColor(swatchColor(swatch));
    if (m_colorDialog1->exec() == QDialog::Accepted)
        setSwatchColor(swatch, m_colorDialog1->selectedColor());
}

// An exception from a write or a callback skips accept, so the dialog stays open with its entries.
// The inner block destroys config before the callbacks run.
void Form2::Button3Click()
{
    {
        ConfigFile config(configFilePath(m_folders.config()));
        writeKey(config, ConfigKeys::Words, m_edit1->text());
        // While reading at night the colours chosen are the night pair.
        const PageColors colors{ColorToHtml(swatchColor(m_panel1)),
                                ColorToHtml(swatchColor(m_panel2))};
        // The writes are worked out from the snapshot that update hands over, not from one read
        // when the dialog was filled.
        config.update([&colors](const ConfigFile::Snapshot &snapshot) {
            return pageColorWrites(snapshot, colors);
        });
        writeKey(config, ConfigKeys::BackgroundImage, m_comboBox1->currentText());
        writeKey(config, ConfigKeys::LineHeight, m_comboBox2->currentText());
        writeKey(config, ConfigKeys::FontSize, m_edit2->currentText());
        writeKey(config, ConfigKeys::ScrollTime, m_comboBox3->currentText());
        writeKey(config, ConfigKeys::Width, m_comboBox4->currentText());
        // Read from the data, not the caption: the default entry shows a word but must store an
        // empty family.
        const QString family = m_comboBox5->currentData().toString();
        config.update([&family](const ConfigFile::Snapshot &snapshot) {
            return pageFontWrites(snapshot, family);
        });
        const int rate = m_spinBox1->value();
        config.update([rate](const ConfigFile::Snapshot &snapshot) {
            return speechRateWrites(snapshot, rate);
        });
    }
    // Set-up goes first, so the refresh comes after the new settings are loaded.
    m_rerunSetup();
    m_refreshPage();
    accept();
}

// True means the character may be typed: '7' passes, 'a' does not. QChar(8) is backspace, which
// reaches the filter as a character.
bool Form2::Edit1KeyPress(QChar key) const
{
    return key == QChar(8) || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Keys that move the focus or delete forward type no character.
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Tab and Delete can carry control characters as text, which the digit test below would
    // refuse.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete)
        return false;
    const QString typed = key->text();
    // Returning true swallows the key. "5" has no refused character, so it goes on to the field;
    // "a" stops here, and so does Return, whose text is '\r'. Arrow keys have no text, and any_of
    // over nothing is false, so they pass.
    return std::any_of(typed.begin(), typed.end(),
                       [this](QChar character) { return !Edit1KeyPress(character); });
}

// No button cancels: Esc leaves the dialog open, only the close box closes it.
void Form2::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handler would reject the dialog on this key, so it is not called. Accepting
    // the event also keeps it from travelling on to the parent.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

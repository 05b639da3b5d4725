#include "app/dockbar.h"
#include "app/form1.h"
#include "app/sidebarsplitter.h"
#include "app/toolbarpictures.h"
#include "promo/vendoraddresses.h"
#include "widgets/browserview.h"
#include "widgets/dialogframe.h"
#include "widgets/directorylist.h"
#include "widgets/driveselector.h"
#include "widgets/maskedfilelist.h"
#include "widgets/pushbutton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The reader window's hand-placed layout: every control with its name, place and first state.

namespace {

// The toolbar picture a tool button shows, so that it can be drawn again in other colours.
constexpr char PictureProperty[] = "kavrinPicture";

QFont windowFont()
{
    QFont font(QStringLiteral("SimSun"));
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    return font;
}

// As wide and as high as the label's one line of text in the font it is drawn with.
QSize textSize(const QLabel *label)
{
    const QFontMetrics metrics = label->fontMetrics();
    return {metrics.horizontalAdvance(label->text()) + 2, metrics.height()};
}

QWidget *panel(const char *name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *button(const char *name, const QString &text, QRect geometry, QWidget *parent)
{
    auto *pushButton = new PushButton(text, parent);
    pushButton->setObjectName(QLatin1String(name));
    pushButton->setGeometry(geometry);
    return pushButton;
}

QVBoxLayout *column(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout *row(QWidget *widget)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Calls a function each time the application's palette changes.
class PaletteWatch final : public QObject
{
public:
    PaletteWatch(QObject *owner, std::function<void()> changed)
        : QObject(owner), m_changed(std::move(changed))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

} // namespace

// A dark palette, as night reading sets, takes the window's face and the toolbar's captions with
// it: the captions in its text colour, outlined in its window colour.
void Form1::followPalette()
{
    fillWithButtonFace(this);
    const QPalette colours = QApplication::palette();
    const bool dark = colours.color(QPalette::WindowText).lightness() > 128;
    const QColor fill = dark ? colours.color(QPalette::WindowText) : QColor(Qt::black);
    const QColor outline = dark ? colours.color(QPalette::Window) : QColor(Qt::white);
    for (QToolButton *toolButton : findChildren<QToolButton *>()) {
        const QVariant picture = toolButton->property(PictureProperty);
        if (picture.isValid())
            toolButton->setIcon(QIcon(toolbarPicture(picture.toInt(), fill, outline)));
    }
}

void Form1::buildLayout()
{
    setFont(windowFont());
    fillWithButtonFace(this);
    new PaletteWatch(this, [this] { followPalette(); });
    placeWindow();

    auto *layout = row(this);
    QWidget *sidebar = buildSidebar();
    m_splitter1 = new SidebarSplitter(sidebar, this);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(sidebar);
    layout->addWidget(m_splitter1);
    layout->addWidget(buildReadingArea(), 1);
}

QWidget *Form1::buildSidebar()
{
    m_panel4 = panel("Panel4", this);
    m_panel4->setFixedWidth(169);
    auto *sidebarRow = row(m_panel4);
    QWidget *margin = panel("Panel1", m_panel4);
    margin->setFixedWidth(5);
    QWidget *lists = panel("Panel6", m_panel4);
    sidebarRow->addWidget(margin);
    sidebarRow->addWidget(lists, 1);

    auto *listColumn = column(lists);
    m_fileListBox1 = new MaskedFileList(lists);
    m_fileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    m_fileListBox1->setMask(QStringLiteral("*.txt"));
    m_fileListBox1->setAccessibleName(QStringLiteral("文件列表"));
    listColumn->addWidget(m_fileListBox1, 1);

    auto *drivePanel = new QFrame(lists);
    drivePanel->setObjectName(QStringLiteral("Panel9"));
    drivePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    drivePanel->setFixedHeight(197);
    listColumn->addWidget(drivePanel);
    m_driveComboBox1 = new DriveSelector(drivePanel);
    m_driveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    m_driveComboBox1->setGeometry(1, 3, 161, 18);
    m_driveComboBox1->setAccessibleName(QStringLiteral("磁盘"));
    auto *driveColumn = column(drivePanel);
    driveColumn->addStretch(1);
    m_directoryListBox1 = new DirectoryList(drivePanel);
    m_directoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_directoryListBox1->setFixedHeight(172);
    m_directoryListBox1->setAccessibleName(QStringLiteral("文件夹列表"));
    driveColumn->addWidget(m_directoryListBox1);

    m_directoryListBox1->setFileList(m_fileListBox1);
    m_driveComboBox1->setDirectoryList(m_directoryListBox1);
    return m_panel4;
}

QWidget *Form1::buildReadingArea()
{
    QWidget *area = panel("Panel2", this);
    // Below its bars' widths, so that a sidebar dragged wide clips them instead of widening
    // the window.
    area->setMinimumWidth(30);
    auto *areaColumn = column(area);
    // The reading view comes first and asks for its blank document at once: its renderer takes
    // the longest to start, and starts while the rest of the window is built.
    m_wb = new BrowserView(m_folders.data(), area);
    m_wb->setObjectName(QStringLiteral("wb"));
    m_wb->setAccessibleName(QStringLiteral("阅读页面"));
    m_wb->Navigate(QStringLiteral("about:blank"));
    areaColumn->addWidget(buildTopBar());
    m_notices = new QVBoxLayout;
    m_notices->setContentsMargins(0, 0, 0, 0);
    m_notices->setSpacing(0);
    areaColumn->addLayout(m_notices);
    areaColumn->addWidget(m_wb, 1);
    areaColumn->addWidget(buildBottomBar());
    return area;
}

QToolButton *Form1::addToolButton(QWidget *toolBar, const char *name, int x, const QString &hint,
                                  int picture)
{
    auto *toolButton = new QToolButton(toolBar);
    toolButton->setObjectName(QLatin1String(name));
    toolButton->setGeometry(x, 0, 67, 26);
    toolButton->setAutoRaise(true);
    toolButton->setToolTip(hint);
    toolButton->setAccessibleName(hint);
    toolButton->setProperty(PictureProperty, picture);
    toolButton->setIcon(QIcon(toolbarPicture(picture)));
    toolButton->setIconSize(QSize(60, 20));
    toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return toolButton;
}

QWidget *Form1::buildTopBar()
{
    auto *bar = new DockBar("Panel5", 30, this);

    auto *coolBar = new QFrame(bar);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    coolBar->setMinimumHeight(27);
    QWidget *toolBar = panel("ToolBar1", coolBar);
    toolBar->setGeometry(9, 0, 459, 27);
    m_toolButton1 = addToolButton(toolBar, "ToolButton1", 0, QStringLiteral("侧边栏"), 1);
    m_toolButton1->setCheckable(true);
    m_toolButton1->setChecked(true);
    m_toolButton2 = addToolButton(toolBar, "ToolButton2", 67, QStringLiteral("打开文件"), 0);
    m_toolButton3 = addToolButton(toolBar, "ToolButton3", 134, QStringLiteral("系统设置"), 2);
    m_toolButton6 =
        addToolButton(toolBar, "ToolButton6", 201, QStringLiteral("关于Txt小说阅读器"), 4);
    m_toolButton5 = addToolButton(toolBar, "ToolButton5", 268, QStringLiteral("退出系统"), 3);

    QWidget *pageButtons = panel("Panel8", bar);
    pageButtons->resize(184, 30);
    m_button3 = button("Button3", QStringLiteral("上一页"), {13, 2, 75, 25}, pageButtons);
    m_button4 = button("Button4", QStringLiteral("下一页"), {93, 2, 75, 25}, pageButtons);
    bar->setPanels(coolBar, pageButtons);
    return bar;
}

QWidget *Form1::buildBottomBar()
{
    auto *bar = new DockBar("Panel3", 30, this);

    m_label1 = new QLabel(bar);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(2, 9);

    // The strip's view comes into it once the first page is in place.
    m_pad = panel("pad", bar);
    m_pad->hide();
    column(m_pad);

    QWidget *pageBar = panel("Panel7", bar);
    pageBar->resize(379, 30);
    m_bPrevious = button("bPrevious", QStringLiteral("上一页"), {205, 3, 75, 25}, pageBar);
    m_bNext = button("bNext", QStringLiteral("下一页"), {285, 3, 75, 25}, pageBar);
    QWidget::setTabOrder(m_bPrevious, m_bNext);
    bar->setPanels(m_pad, pageBar);

    // The label belongs to the page buttons' panel, its right edge at 193 there; it lies on the
    // bar so that a caption wider than that reaches out to the left instead of being cut.
    m_lPage = new QLabel(bar);
    m_lPage->setObjectName(QStringLiteral("lPage"));
    m_lPage->setAccessibleName(QStringLiteral("页码"));
    m_lPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lPage->setAutoFillBackground(true);
    m_lPage->move(0, 11);
    bar->anchorToDocked(m_lPage, 193);
    setStatusText(officialSiteCaption(m_vendorUrl));
    return bar;
}

void Form1::setStatusText(const QString &text)
{
    // Sized to its text in the font it is drawn with; its bar keeps the right edge in place.
    m_lPage->setText(text);
    m_lPage->resize(textSize(m_lPage));
}

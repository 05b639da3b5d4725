#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/readerscreen.h"
#include "e2e/screenimages.h"
#include "e2e/settingslayout.h"
#include "e2e/virtualdisplay.h"

#include <QTest>
#include <utility>

// The reading comforts of the real program on a real X server, driven by real input.

namespace {

constexpr int ScreenTimeout = 20000;
using ReaderLayout::InPage;
using ReaderLayout::PageText;
// The toolbar's third button opens the settings dialog.
constexpr QPoint SettingsButton{ReaderLayout::ReadingLeft + 9 + 67 * 2 + 67 / 2, 26 / 2};

} // namespace

class TestComfortE2E final : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppDirectory> m_dir;
    VirtualDisplay m_display;
    QString m_novel;

    void startReader(ReaderProcess &reader)
    {
        QString error;
        QVERIFY2(reader.start(*m_dir, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(reader.screenshot().copy(PageText)), ScreenTimeout);
    }

    // Ctrl held over the page while the wheel turns by notches (4 up, 5 down).
    void controlWheel(const ReaderProcess &reader, int button, int notches)
    {
        const QString window = QString::number(reader.window());
        m_display.xdotool(
            {QStringLiteral("windowfocus"), window, QStringLiteral("mousemove"),
             QStringLiteral("--window"), window, QString::number(InPage.x()),
             QString::number(InPage.y()), QStringLiteral("keydown"), QStringLiteral("ctrl"),
             QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
             QString::number(button), QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.start(&error), qPrintable(error));
    }

    void init()
    {
        QString error;
        m_dir = std::make_unique<AppDirectory>();
        QVERIFY2(m_dir->create(false, &error), qPrintable(error));
        m_novel = m_dir->path(QStringLiteral("books/novel.txt"));
        QVERIFY(writeNovel(m_novel));
        QVERIFY(m_dir->writeConfig({QStringLiteral("Words=1500"), QStringLiteral("File=") + m_novel,
                                    QStringLiteral("Page=1"), QStringLiteral("Font-Size=14px")}));
    }

    // The wheel with Ctrl zooms the page instead of scrolling it.
    void theWheelWithControlStepsTheFontSize()
    {
        ReaderProcess reader(m_display);
        startReader(reader);
        const QImage before = reader.screenshot().copy(PageText);
        controlWheel(reader, 4, 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_dir->config(QStringLiteral("Font-Size")),
                                  std::optional<QString>(QStringLiteral("17px")), ScreenTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(darkPixels(reader.screenshot().copy(PageText)) >
                                     darkPixels(before) * 11 / 10,
                                 ScreenTimeout);
        controlWheel(reader, 5, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_dir->config(QStringLiteral("Font-Size")),
                                  std::optional<QString>(QStringLiteral("16px")), ScreenTimeout);
        QCOMPARE(m_dir->config(QStringLiteral("Page")),
                 std::optional<QString>(QStringLiteral("1")));
    }

    // F9 darkens the page and the window around it, and the next start reads at night too.
    void nightReadingDarkensTheWindowAndLasts()
    {
        const auto mostlyDark = [](const QImage &image) {
            return darkPixels(image) > image.width() * image.height() * 3 / 4;
        };
        {
            ReaderProcess reader(m_display);
            startReader(reader);
            QVERIFY(!mostlyDark(reader.screenshot()));
            m_display.keys(reader.window(), {QStringLiteral("F9")});
            QTRY_VERIFY_WITH_TIMEOUT(mostlyDark(reader.screenshot()), ScreenTimeout);
        }
        ReaderProcess again(m_display);
        startReader(again);
        QTRY_VERIFY_WITH_TIMEOUT(mostlyDark(again.screenshot()), ScreenTimeout);
        m_display.keys(again.window(), {QStringLiteral("F9")});
        QTRY_VERIFY_WITH_TIMEOUT(!mostlyDark(again.screenshot()), ScreenTimeout);
        QCOMPARE(m_dir->config(QStringLiteral("Color")), std::nullopt);
    }

    // A family chosen in the settings dialog by keys redraws the page in it, and lasts.
    void theFontFieldRedrawsThePageAndLasts()
    {
        QImage chosen;
        {
            ReaderProcess reader(m_display);
            startReader(reader);
            const QImage before = reader.screenshot().copy(PageText);
            m_display.click(reader.window(), SettingsButton);
            WindowId dialog = 0;
            QTRY_VERIFY_WITH_TIMEOUT(
                (dialog = reader.otherWindowNamed(QStringLiteral("系统设置"))) != 0, ScreenTimeout);
            // From Edit1 the tab order ends at the font field, nine fields on. Its list opens
            // and takes the typed name, blanks and all, without moving the focus off it.
            m_display.click(dialog, SettingsLayout::Edit1);
            m_display.keys(dialog, QStringList(9, QStringLiteral("Tab"))
                                       << QStringLiteral("alt+Down"));
            m_display.xdotool({QStringLiteral("type"), QStringLiteral("Noto Serif CJK SC")});
            m_display.keys(0, {QStringLiteral("Return")});
            m_display.click(dialog, SettingsLayout::OkButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                m_dir->configBytes().contains("[Comfort]\nFont=Noto Serif CJK SC\n"),
                ScreenTimeout);
            // Two captures in a row agree once the page is drawn anew, not half-way.
            const auto redrawn = [&] {
                const QImage previous = std::exchange(chosen, reader.screenshot().copy(PageText));
                return differingPixels(chosen, previous) == 0 &&
                       differingPixels(chosen, before) > 0 && showsText(chosen);
            };
            QTRY_VERIFY_WITH_TIMEOUT(redrawn(), ScreenTimeout);
        }
        ReaderProcess again(m_display);
        startReader(again);
        QTRY_COMPARE_WITH_TIMEOUT(differingPixels(again.screenshot().copy(PageText), chosen), 0,
                                  ScreenTimeout);
    }

    // The go-to dialog's slider dragged from page 1 to its right end goes to the last page.
    void theGotoSliderDraggedToItsEndGoesToTheLastPage()
    {
        QVERIFY(m_dir->writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + m_novel,
                                    QStringLiteral("Page=1")}));
        ReaderProcess reader(m_display);
        startReader(reader);
        m_display.keys(reader.window(), {QStringLiteral("ctrl+g")});
        WindowId dialog = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = reader.otherWindowNamed(QStringLiteral("跳转"))) != 0,
                                 ScreenTimeout);
        // The slider spans the dialog's last row, its handle at the left end for page 1.
        const QRect frame = m_display.geometry(dialog);
        const QString window = QString::number(dialog);
        const QString y = QString::number(frame.height() - 20);
        m_display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QStringLiteral("16"), y, QStringLiteral("mousedown"),
                           QStringLiteral("1"), QStringLiteral("mousemove"),
                           QStringLiteral("--window"), window, QString::number(frame.width() / 2),
                           y, QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QString::number(frame.width() - 4), y, QStringLiteral("mouseup"),
                           QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindowNamed(QStringLiteral("跳转")), WindowId(0),
                                  ScreenTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_dir->config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("24")), ScreenTimeout);
    }
};

QTEST_MAIN(TestComfortE2E)
#include "tst_comfort_e2e.moc"

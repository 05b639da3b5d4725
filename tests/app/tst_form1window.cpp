#include "readerfixture.h"
#include "settings/windowsettings.h"
#include "support/errorboxes.h"
#include "support/testmain.h"

#include <QScreen>

namespace {

const QRect Moved(60, 50, 1100, 800);

} // namespace

class TestForm1Window final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(QStringLiteral("About.txt"), "About this reader.\n"));
    }
    void cleanup() { m_reader.reset(); }

    // A window left maximised returns maximised, and un-maximised takes the size it had.
    void theWindowComesBackAsItWasLeft_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("moved and resized") << false;
        QTest::newRow("maximised") << true;
    }
    void theWindowComesBackAsItWasLeft()
    {
        QFETCH(bool, maximised);
        Form1 *window = &m_reader->start();
        window->setGeometry(Moved);
        QTRY_COMPARE(window->geometry(), Moved);
        if (maximised) {
            window->showMaximized();
            QTRY_COMPARE(window->geometry(), maximisedArea());
        }
        QVERIFY(window->close());
        QCOMPARE(windowSection(),
                 (QStringList{"60", "50", "1100", "800", maximised ? "True" : "False"}));

        window = &m_reader->start();
        QTRY_COMPARE(window->isMaximized(), maximised);
        QVERIFY(!window->isFullScreen());
        QCOMPARE(window->normalGeometry(), Moved);
        if (maximised) {
            QCOMPARE(window->geometry(), maximisedArea());
            window->showNormal();
        }
        QTRY_COMPARE(window->geometry(), Moved);
    }

    // Such a place gets the first start's: 834 by 533, centred, not maximised.
    void aPlaceThatIsLostOrWrongGivesTheFirstPlacement_data()
    {
        QTest::addColumn<QStringList>("entries");
        const auto place = [](int left, int top, int width, int height) {
            return QStringList{
                QStringLiteral("Left=%1").arg(left), QStringLiteral("Top=%1").arg(top),
                QStringLiteral("Width=%1").arg(width), QStringLiteral("Height=%1").arg(height),
                QStringLiteral("Maximized=True")};
        };
        QTest::newRow("on a screen that is gone") << place(1400, 100, 1100, 800);
        QTest::newRow("larger than the screen") << place(0, 0, 1400, 1100);
        QTest::newRow("partly off the bottom") << place(60, 400, 1100, 800);
        QTest::newRow("an entry missing")
            << QStringList{"Left=60", "Top=50", "Width=1100", "Maximized=False"};
        QTest::newRow("a height that is no number")
            << QStringList{"Left=60", "Top=50", "Width=1100", "Height=high", "Maximized=False"};
    }
    void aPlaceThatIsLostOrWrongGivesTheFirstPlacement()
    {
        QFETCH(QStringList, entries);
        const QRect first = m_reader->start().geometry();
        QCOMPARE(first.size(), QSize(834, 533));
        QVERIFY(m_reader->writeFile(QStringLiteral("Config.ini"),
                                    m_reader->readFile(QStringLiteral("Config.ini")) +
                                        "[Window]\n" + entries.join(u'\n').toUtf8() + '\n'));

        const Form1 &window = m_reader->start();
        QVERIFY(!window.isMaximized());
        QTRY_COMPARE(window.geometry(), first);
    }

    // The window's place is kept once the window is gone, never by the rest of its life.
    void onlyTheCloseStoresThePlace()
    {
        Form1 &window = m_reader->start();
        window.setGeometry(Moved);
        QTRY_COMPARE(window.geometry(), Moved);
        QCOMPARE(windowSection(), QStringList(5, QStringLiteral("<absent>")));
        const QByteArray config = m_reader->readFile(QStringLiteral("Config.ini"));
        QVERIFY(window.close());
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")),
                 config + "[Window]\nLeft=60\nTop=50\nWidth=1100\nHeight=800\nMaximized=False\n");
    }

    // The user is leaving: nothing is said, and the file stays whole.
    void aCloseThatCannotWriteLeavesConfigIniAsItWas()
    {
        Form1 &window = m_reader->start();
        window.setGeometry(Moved);
        QTRY_COMPARE(window.geometry(), Moved);
        // A folder where the lock file must go.
        QVERIFY(QDir().mkdir(m_reader->path(QStringLiteral("Config.ini.lock"))));
        const QByteArray config = m_reader->readFile(QStringLiteral("Config.ini"));
        ErrorBoxWatcher boxes;
        QVERIFY(window.close());
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), config);
        QCOMPARE(boxes.texts(), QStringList());
    }

private:
    // Left, Top, Width, Height and Maximized as Config.ini holds them.
    QStringList windowSection() const
    {
        const ConfigFile config(m_reader->path(QStringLiteral("Config.ini")));
        QStringList values;
        for (const char *key : {"Left", "Top", "Width", "Height", "Maximized"})
            values << config.ReadValue(WindowSection, QLatin1String(key),
                                       QStringLiteral("<absent>"));
        return values;
    }

    QRect maximisedArea() const
    {
        const Form1 &window = m_reader->window();
        const QMargins frame = window.windowHandle()->frameMargins();
        return window.screen()->availableGeometry().marginsRemoved(frame);
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestForm1Window)
#include "tst_form1window.moc"

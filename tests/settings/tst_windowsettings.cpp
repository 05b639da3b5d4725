/*
 * Checks how a window's place and maximised state are read from the [Window] section of Config.ini
 * and stored there. Reading is all or nothing: one missing or unusable entry makes the whole
 * window count as not set. Storing is judged by the file's bytes and by its inode, which shows
 * whether the file was replaced at all. A last test stores a window and reads it back through the
 * same ConfigFile.
 */
#include "settings/configfile.h"
#include "settings/windowsettings.h"
#include "support/filebytes.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A marker that theSectionReadsAs compares with, so a row can ask for no file at all, which is a
// different case from an empty one.
const QByteArray NoFile = "<no file>";

// Gives one line of text such as "60,50 1100x800 maximised", so a table can state a window and the
// unset case in the same column, and a failed comparison shows every value.
QString described(const std::optional<SavedWindow> &window)
{
    if (!window)
        return QStringLiteral("<not set>");
    const QRect &area = window->normalGeometry;
    return QStringLiteral("%1,%2 %3x%4%5")
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height())
        .arg(window->maximized ? QStringLiteral(" maximised") : QString());
}

} // namespace

class TestWindowSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
    }

    void theSectionReadsAs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("window");
        // Leaves out Maximized, so each row that uses it can add its own last line.
        const QByteArray place = "[Window]\nLeft=60\nTop=50\nWidth=1100\nHeight=800\n";
        QTest::newRow("all five entries") << place + "Maximized=False\n"
                                          << "60,50 1100x800";
        QTest::newRow("maximised") << place + "Maximized=True\n"
                                   << "60,50 1100x800 maximised";
        // Left and Top may be negative, as for a screen to the left of or above the first one;
        // only the width and height have to be positive.
        QTest::newRow("on a screen left of the first")
            << QByteArray("[Window]\nLeft=-1500\nTop=-20\nWidth=800\nHeight=600\nMaximized=False\n")
            << "-1500,-20 800x600";
        QTest::newRow("names in another case, blanks around values")
            << QByteArray("[window]\nleft = 60\nTOP=50 \nwidth=1100\nHeight=800\nmaximized=True\n")
            << "60,50 1100x800 maximised";
        QTest::newRow("no file") << NoFile << "<not set>";
        QTest::newRow("no such section") << QByteArray("[Config]\nWords=6000\n") << "<not set>";
        QTest::newRow("an entry missing")
            << QByteArray("[Window]\nLeft=60\nTop=50\nWidth=1100\nMaximized=False\n")
            << "<not set>";
        QTest::newRow("a width that is no number")
            << QByteArray("[Window]\nLeft=60\nTop=50\nWidth=wide\nHeight=800\nMaximized=False\n")
            << "<not set>";
        // A width of 0 is a valid number but no usable area, so it too makes the window unset.
        QTest::newRow("an empty area")
            << QByteArray("[Window]\nLeft=60\nTop=50\nWidth=0\nHeight=800\nMaximized=False\n")
            << "<not set>";
        QTest::newRow("a negative height")
            << QByteArray("[Window]\nLeft=60\nTop=50\nWidth=1100\nHeight=-8\nMaximized=False\n")
            << "<not set>";
        // Only the words True and False count. Any other value drops the window, though its four
        // numbers are good, and is not taken as False.
        QTest::newRow("maximised neither True nor False") << place + "Maximized=yes\n"
                                                          << "<not set>";
    }
    void theSectionReadsAs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, window);
        if (content != NoFile)
            QVERIFY(writeBytes(m_path, content));
        QCOMPARE(described(readSavedWindow(ConfigFile(m_path).snapshot())), window);
    }

    // A quit rewrites only the entries that changed, and leaves the file alone when none did.
    void storingWritesWhatDiffers_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("replaced");
        // These are the bytes expected for the window that storingWritesWhatDiffers stores, so the
        // two must be changed together.
        const QByteArray stored =
            "[Window]\nLeft=60\nTop=50\nWidth=1100\nHeight=800\nMaximized=True\n";
        QTest::newRow("a section of its own after the others")
            << QByteArray("[Config]\nWords=6000\n") << QByteArray("[Config]\nWords=6000\n") + stored
            << true;
        // Only Width and Maximized differ here. They change on their own lines, and [Config] stays
        // behind the section instead of the section moving to the end.
        QTest::newRow("changed entries in place, the others as they were")
            << QByteArray("[Window]\nLeft=60\nTop=50\nWidth=900\nHeight=800\nMaximized=False\n"
                          "[Config]\nWords=6000\n")
            << stored + "[Config]\nWords=6000\n"
            << true;
        QTest::newRow("the same values: no replace") << stored << stored << false;
    }
    void storingWritesWhatDiffers()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, replaced);
        QVERIFY(writeBytes(m_path, before));
        // Taken before the store, since the old number can no longer be read from the path once
        // the file is replaced.
        const ino_t inode = inodeOf(m_path);
        {
            ConfigFile config(m_path);
            storeWindow(config, {QRect(60, 50, 1100, 800), true});
        }
        QCOMPARE(readBytes(m_path), after);
        // Equal bytes alone could not tell an untouched file from one rewritten with the same
        // content; the inode can.
        QCOMPARE(inodeOf(m_path) != inode, replaced);
    }

    void whatIsStoredReadsBack_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << QRect(60, 50, 1100, 800) << false;
        QTest::newRow("maximised, left of the first screen") << QRect(-1500, -20, 800, 600) << true;
    }
    void whatIsStoredReadsBack()
    {
        QFETCH(QRect, area);
        QFETCH(bool, maximized);
        // No file exists yet, so the store has to create both it and the section.
        ConfigFile config(m_path);
        storeWindow(config, {area, maximized});
        // The snapshot is taken after the store from the same object, so it has to show the new
        // values without the file being opened anew.
        QCOMPARE(described(readSavedWindow(config.snapshot())),
                 described(SavedWindow{area, maximized}));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"

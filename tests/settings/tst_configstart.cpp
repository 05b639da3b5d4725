/*
 * Checks how a start prepares Config.ini: it writes the first content if there is no file, and
 * otherwise removes what interrupted replaces left behind, unless another instance holds the lock.
 * WatchedSyncs records the replaces and syncs, so the cases can tell one write from many and from
 * none. Syncs are deferred, so flushPendingSyncs() has to come before those records are compared.
 * Names are handled as raw bytes where a folder may have a name that is not UTF-8.
 */
#include "base/nativepath.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/configlock.h"
#include "settings/filereplace.h"
#include "support/filebytes.h"
#include "support/rawnames.h"
#include "support/watchedsyncs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A complete file that gives the start no reason to write; the cases compare it byte for byte to
// show that clearing up leaves it alone.
const QByteArray Content = "[Config]\nWords=5\n[Other]\nx=1\n";

// Takes bytes, as a QString could not carry a GBK name to the disk unchanged. lstat does not
// follow links, so a link counts as standing by itself.
bool standsAt(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace

// What the set-up does to Config.ini before it reads it.
class TestConfigStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
        // Made anew for each row, so that the replaces and syncs it lists are those of the row.
        m_syncs = std::make_unique<WatchedSyncs>();
    }
    // Some cases make GBK names, which QTemporaryDir cannot remove.
    void cleanup()
    {
        m_syncs.reset();
        // The tree is removed by its byte path, and a failure to do so fails the row instead of
        // leaving files behind unnoticed.
        QVERIFY(removeRawTree(QFile::encodeName(m_dir->path())));
    }

    // The twelve keys land in one replace, so a start killed while it writes them leaves
    // all of them or none.
    void firstRunContentListsTheTwelveKeysInOrder_data()
    {
        QTest::addColumn<bool>("byTheStart");
        // Both rows expect the same bytes and the same single replace, so the start must add
        // nothing of its own to the content.
        QTest::newRow("written by itself") << false;
        QTest::newRow("written by the start, as there is no file") << true;
    }
    void firstRunContentListsTheTwelveKeysInOrder()
    {
        QFETCH(bool, byTheStart);
        {
            ConfigFile config(configFilePath(m_dir->path() + QLatin1Char('/')));
            QCOMPARE(config.path(), m_path);
            // Neither working out the path nor constructing a ConfigFile may create the file,
            // since its absence is what marks a first run.
            QVERIFY(!configFileExists(config.path()));
            if (byTheStart)
                prepareConfigFile(config);
            else
                writeFirstRunContent(config);
            QVERIFY(configFileExists(config.path()));
        }
        // The sync may still be waiting when the write has returned; without this call the list of
        // syncs could be empty. Writing the keys one at a time would show as twelve replaces
        // instead of one.
        flushPendingSyncs();
        QCOMPARE(m_syncs->replaces().size(), 1);
        QCOMPARE(m_syncs->synced().size(), 1);
        // Keys without a value are listed too, with nothing after the equals sign. The comparison
        // fixes the order and the last line break as well.
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\n"
                                               "Words=6000\n"
                                               "Color=#000000\n"
                                               "Background-Color=#e5eaef\n"
                                               "Background-Image=\n"
                                               "Line-Height=200%\n"
                                               "Font-Size=14px\n"
                                               "ScrollTime=30\n"
                                               "Width=500px\n"
                                               "FileList=True\n"
                                               "Path=\n"
                                               "File=\n"
                                               "Page=\n"));
    }

    void onlyTheReplacesOwnLeftoversAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        const QString file = QStringLiteral("file");
        // A leftover is a regular file named Config.ini, a dot and exactly six ASCII letters or
        // digits. The rows that expect no removal break this rule: "lock" has four characters,
        // "AbC1234" seven, and "Ab-123" has six but one is a hyphen.
        QTest::newRow("a replace's new file")
            << QStringLiteral("Config.ini.AbC123") << file << true;
        QTest::newRow("one of digits and capitals")
            << QStringLiteral("Config.ini.9Z0Y7X") << file << true;
        QTest::newRow("the lock") << QStringLiteral("Config.ini.lock") << file << false;
        QTest::newRow("a backup") << QStringLiteral("Config.ini.bak") << file << false;
        QTest::newRow("a longer ending") << QStringLiteral("Config.ini.toolong1") << file << false;
        QTest::newRow("seven letters") << QStringLiteral("Config.ini.AbC1234") << file << false;
        QTest::newRow("five letters") << QStringLiteral("Config.ini.AbC12") << file << false;
        QTest::newRow("a sign no replace writes")
            << QStringLiteral("Config.ini.Ab-123") << file << false;
        // Six characters, but the last is not ASCII, so a test for letters in the Unicode sense
        // would wrongly remove the file.
        QTest::newRow("a letter that is no ASCII")
            << QStringLiteral("Config.ini.AbC12字") << file << false;
        QTest::newRow("another case") << QStringLiteral("config.ini.AbC123") << file << false;
        QTest::newRow("another file's") << QStringLiteral("Other.ini.AbC123") << file << false;
        // The name fits the rule here and in the next row; what saves the entry is that it is not
        // a regular file.
        QTest::newRow("a folder of such a name")
            << QStringLiteral("Config.ini.XyZ789") << QStringLiteral("folder") << false;
        QTest::newRow("a link of such a name")
            << QStringLiteral("Config.ini.LnK456") << QStringLiteral("link") << false;
    }
    void onlyTheReplacesOwnLeftoversAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QVERIFY(writeBytes(m_path, Content));
        // It is there in every row, though only the link row points at it. Its content shows that
        // removal does not reach through a link.
        const QString linked = m_dir->filePath(QStringLiteral("linked"));
        QVERIFY(writeBytes(linked, "kept"));
        const QByteArray entry = QFile::encodeName(m_dir->filePath(name));
        if (kind == QLatin1String("file"))
            QVERIFY(makeRawFile(entry, "left"));
        else if (kind == QLatin1String("folder"))
            QVERIFY(makeRawDirectory(entry));
        else
            QCOMPARE(::symlink(QFile::encodeName(linked).constData(), entry.constData()), 0);

        removeTemporaryFiles(m_path);
        // For the link row this looks at the link itself, so it would notice a removed link even
        // though the target remains.
        QCOMPARE(standsAt(entry), !removed);
        QCOMPARE(readBytes(m_path), Content);
        QCOMPARE(readBytes(linked), QByteArray("kept"));
    }

    void theStartClearsLeftoversWhenNoWriteIsUnderWay_data()
    {
        QTest::addColumn<QByteArray>("rawFolder");
        QTest::addColumn<QString>("folder");
        // Each row names one folder twice: the bytes that are on disk and the text by which the
        // program knows it. In the first row they are the same, in the second they differ.
        QTest::newRow("a program folder") << QByteArray("program") << QStringLiteral("program");
        QTest::newRow("a program folder with a GBK name")
            << QByteArray("\xb3\xcc\xd0\xf2") << QStringLiteral("程序");
    }
    void theStartClearsLeftoversWhenNoWriteIsUnderWay()
    {
        QFETCH(QByteArray, rawFolder);
        QFETCH(QString, folder);
        // Put together from bytes, because encoding the text of the GBK row would give a different
        // name on disk.
        const QByteArray raw = QFile::encodeName(m_dir->path()) + '/' + rawFolder;
        QVERIFY(makeRawDirectory(raw));
        QVERIFY(makeRawFile(raw + "/Config.ini", Content));
        const QList<QByteArray> leftovers{raw + "/Config.ini.AbC123", raw + "/Config.ini.q1W2e3"};
        // Cut off in the middle of a line, as a new file is when its writer is killed. None of
        // this may end up in Config.ini.
        for (const QByteArray &leftover : leftovers)
            QVERIFY(makeRawFile(leftover, "[Config]\nWords="));
        const QString appDir = m_dir->path() + QLatin1Char('/') + folder + QLatin1Char('/');

        ConfigFile config(configFilePath(appDir));
        {
            // Another instance holds the lock: its new file may be one of these.
            ConfigLock held(config.path() + QStringLiteral(".lock"));
            // With a wait of 0 the lock must be free at once. It is released at the end of the
            // block, and that is all that changes between the two calls of prepareConfigFile().
            QCOMPARE(held.lock(0), ConfigLock::Outcome::Held);
            prepareConfigFile(config);
            for (const QByteArray &leftover : leftovers)
                QVERIFY(standsAt(leftover));
        }
        // The same ConfigFile is used again, so having passed over the leftovers once does not
        // keep it from removing them now.
        prepareConfigFile(config);
        for (const QByteArray &leftover : leftovers)
            QVERIFY(!standsAt(leftover));
        QCOMPARE(readRawFile(raw + "/Config.ini"), Content);
        flushPendingSyncs();
        // The file exists, so clearing up is a matter of deleting: nothing is rewritten and
        // nothing needs a sync.
        QCOMPARE(m_syncs->replaces(), QList<int>());
        QCOMPARE(m_syncs->synced(), QList<QByteArray>());
        const QList<DirectoryEntry> entries = directoryEntries(appDir);
        // One entry means that the lock taken for clearing up is gone too, not just the leftovers.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, QStringLiteral("Config.ini"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<WatchedSyncs> m_syncs;
};

QTEST_GUILESS_MAIN(TestConfigStart)
#include "tst_configstart.moc"

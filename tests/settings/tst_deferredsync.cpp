#include "settings/configfile.h"
#include "settings/deferredsync.h"
#include "support/filebytes.h"
#include "support/watchedsyncs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Section = QStringLiteral("Config");
const QString Page = QStringLiteral("Page");
const QString EndingArgument = QStringLiteral("--write-and-end");

// The child's side: one write whose sync cannot end before the program has begun to end, so
// only a program that waits for its pending syncs at its end says it was synced.
std::atomic<bool> ending = false;
int syncOnceEnding(int fd)
{
    while (!ending)
        QThread::msleep(1);
    // A moment in which a program that did not wait would be gone.
    QThread::msleep(100);
    const int result = ::fdatasync(fd);
    std::printf("synced\n");
    std::fflush(stdout);
    return result;
}

int writeAndEnd(const QString &path)
{
    fileCalls().fdatasync = syncOnceEnding;
    ConfigFile(path).WriteValue(Section, Page, QStringLiteral("7"));
    std::printf("written\n");
    std::fflush(stdout);
    // Run before the destructors of what the write made, since it is set up after them.
    std::atexit([] { ending = true; });
    return 0;
}

} // namespace

class TestDeferredSync final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
        QVERIFY(writeBytes(m_path, "[Config]\nWords=5\n"));
    }

    // The write is in the file, whole, while its sync is still held.
    void aWriteReturnsBeforeItsSync()
    {
        WatchedSyncs syncs(WatchedSyncs::Hold::UntilReleased);
        ConfigFile(m_path).WriteValue(Section, Page, QStringLiteral("2"));
        QCOMPARE(syncs.synced(), QList<QByteArray>());
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\nWords=5\nPage=2\n"));
        QCOMPARE(syncs.replaces(), QList<int>{0});
        syncs.release();
        flushPendingSyncs();
        QCOMPARE(syncs.synced(), QList<QByteArray>{"[Config]\nWords=5\nPage=2\n"});
    }

    // While the first sync is held, nine more writes wait as one sync of the file as it is
    // by then.
    void fastWritesShareOneSync()
    {
        WatchedSyncs syncs(WatchedSyncs::Hold::UntilReleased);
        ConfigFile(m_path).WriteValue(Section, Page, QStringLiteral("1"));
        QTRY_COMPARE(syncs.syncsStarted(), 1);
        for (int page = 2; page <= 10; ++page)
            ConfigFile(m_path).WriteValue(Section, Page, QString::number(page));
        syncs.release();
        flushPendingSyncs();
        QCOMPARE(syncs.replaces().size(), 10);
        QCOMPARE(syncs.synced(), (QList<QByteArray>{"[Config]\nWords=5\nPage=1\n",
                                                    "[Config]\nWords=5\nPage=10\n"}));
    }

    // Each file has a pending sync of its own.
    void twoFilesAreSyncedApart()
    {
        const QString other = m_dir->filePath(QStringLiteral("Other.ini"));
        WatchedSyncs syncs(WatchedSyncs::Hold::UntilReleased);
        ConfigFile(m_path).WriteValue(Section, Page, QStringLiteral("1"));
        QTRY_COMPARE(syncs.syncsStarted(), 1);
        ConfigFile(m_path).WriteValue(Section, Page, QStringLiteral("2"));
        ConfigFile(other).WriteValue(Section, Page, QStringLiteral("3"));
        syncs.release();
        flushPendingSyncs();
        QList<QByteArray> synced = syncs.synced();
        QCOMPARE(synced.size(), 3);
        QCOMPARE(synced.takeFirst(), QByteArray("[Config]\nWords=5\nPage=1\n"));
        std::sort(synced.begin(), synced.end());
        QCOMPARE(synced, (QList<QByteArray>{"[Config]\nPage=3\n", "[Config]\nWords=5\nPage=2\n"}));
    }

    void aPendingSyncRunsAtTheProgramsEnd()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {EndingArgument, m_path});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("written\nsynced\n"));
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\nWords=5\nPage=7\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int main(int argc, char *argv[])
{
    if (argc == 3 && QLatin1String(argv[1]) == EndingArgument)
        return writeAndEnd(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDeferredSync test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deferredsync.moc"

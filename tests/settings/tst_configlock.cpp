/*
 * Checks that writes from several processes to one Config.ini do not undo each other. The test
 * program starts itself again as a child: main() looks at the arguments and becomes a writer, a
 * holder of the lock or the test runner. Children report through their exit codes, and the holder
 * also through a line on stdout that tells the test when the lock is taken. The results are read
 * after the children have ended, so the checks see a file that nobody is changing.
 */
#include "base/apperror.h"
#include "settings/configfile.h"
#include "settings/configlock.h"
#include "settings/filereplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Config");
const QString WriterArgument = QStringLiteral("--write-keys");
const QString HolderArgument = QStringLiteral("--hold-lock");
// Used by the writers and by the check, so both go through the same keys: two processes make 2000
// of them, three make 3000.
constexpr int WritesPerProcess = 1000;

// Prefix "P1-" and write 7 give "P1-7". Each writer has its own prefix, so no writer overwrites
// another's key and a missing key means a lost write.
QString keyOf(const QString &prefix, int write)
{
    return prefix + QString::number(write);
}

// A writer process: one ConfigFile and one read-modify-write per key, as the reader's
// operations do.
int writeKeys(const QString &path, const QString &prefix)
{
    for (int write = 0; write < WritesPerProcess; ++write) {
        try {
            ConfigFile(path).WriteValue(Section, keyOf(prefix, write), QString::number(write));
        } catch (const AppError &error) {
            // The parent shows this text when the exit code is not 0. The first failure ends the
            // writer, as one failed write already fails the test.
            std::fprintf(stderr, "%s\n", error.what());
            return 2;
        }
    }
    return 0;
}

// Holds the lock, says so, and a moment later replaces the file with one more line of its own,
// the way another instance's write would, before letting go.
int holdLock(const QString &path)
{
    // The lock is released by its destructor when the function returns, which is after the
    // replace. The exit codes 2, 3 and 4 tell a missed lock, an unreadable file and a failed
    // replace apart.
    ConfigLock lock(path + QStringLiteral(".lock"));
    if (lock.lock(5000) != ConfigLock::Outcome::Held)
        return 2;
    std::printf("held\n");
    // stdout is a pipe here and so is buffered; without the flush the line would reach the test
    // when this process ends, with the lock already gone.
    std::fflush(stdout);
    // Leaves the test time to begin its own write while the lock is still held.
    QThread::msleep(300);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    // A line added at the end belongs to [Config], because init() puts that section last.
    return replaceFile(path, file.readAll() + "Holder=1\n") ? 0 : 4;
}

// Whatever stands beside Config.ini, such as a lock or an unfinished new file; an empty list means
// that the writes cleaned up after themselves.
QStringList strayEntries(const QString &dir)
{
    QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeOne(QStringLiteral("Config.ini"));
    return entries;
}

} // namespace

class TestConfigLock final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The key in [Other] is one that no writer touches, so it shows whether a write keeps the
        // rest of the file. The bytes are on disk when init() returns, as the QFile closes there.
        QVERIFY(file.write("[Other]\nkeep=1\n[Config]\nWords=6000\n") > 0);
    }

    void everyWriteOfSeveralProcessesLands_data()
    {
        QTest::addColumn<int>("processes");
        QTest::newRow("two instances") << 2;
        QTest::newRow("three instances") << 3;
    }
    void everyWriteOfSeveralProcessesLands()
    {
        QFETCH(int, processes);
        std::vector<std::unique_ptr<QProcess>> writers;
        // All writers are started before the first wait, so that they run at the same time and
        // compete for the lock. If a check fails early, the QProcess destructors kill those still
        // running.
        for (int i = 0; i < processes; ++i) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(QCoreApplication::applicationFilePath(),
                                  {WriterArgument, m_path, QStringLiteral("P%1-").arg(i)});
        }
        for (const auto &writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            // The exit code means something only after a normal exit, so a crash is checked for
            // first.
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }
        const ConfigFile config(m_path);
        int lost = 0;
        for (int i = 0; i < processes; ++i) {
            for (int write = 0; write < WritesPerProcess; ++write) {
                // A missing key reads as the empty default, which differs from any number, so it
                // counts as lost just as a wrong value does.
                if (config.ReadValue(Section, keyOf(QStringLiteral("P%1-").arg(i), write),
                                     QString()) != QString::number(write))
                    ++lost;
            }
        }
        QCOMPARE(lost, 0);
        QCOMPARE(config.ReadValue(QStringLiteral("Other"), QStringLiteral("keep"), QString()),
                 QStringLiteral("1"));
        QCOMPARE(strayEntries(m_dir->path()), QStringList());
    }

    // The write waits for the other instance's replace and builds on it instead of undoing it.
    void aWriteWaitsForTheHolderOfTheLock()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {HolderArgument, m_path});
        // From this line on the holder has the lock, so the write below meets it taken.
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));
        ConfigFile(m_path).WriteValue(Section, QStringLiteral("Page"), QStringLiteral("3"));
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        const ConfigFile config(m_path);
        // A write that built on content read before the holder's replace would have dropped this
        // key.
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Holder"), QString()),
                 QStringLiteral("1"));
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Page"), QString()), QStringLiteral("3"));
        QCOMPARE(strayEntries(m_dir->path()), QStringList());
    }

    // A lock file that nobody holds, as one that ended while writing leaves it, stops nothing.
    void aLockFileLeftBehindIsTakenOver()
    {
        // An empty file at the lock's name with no lock on it: its mere existence must not count
        // as being locked. The write also removes it, as the last check shows.
        QFile left(m_path + QStringLiteral(".lock"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        ConfigFile(m_path).WriteValue(Section, QStringLiteral("Page"), QStringLiteral("4"));
        QCOMPARE(ConfigFile(m_path).ReadValue(Section, QStringLiteral("Page"), QString()),
                 QStringLiteral("4"));
        QCOMPARE(strayEntries(m_dir->path()), QStringList());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Written by hand since QTest would take the children's arguments for names of test functions. The
// children return before a QCoreApplication is made; any other arguments go to QTest.
int main(int argc, char *argv[])
{
    if (argc == 4 && QLatin1String(argv[1]) == WriterArgument)
        return writeKeys(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && QLatin1String(argv[1]) == HolderArgument)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestConfigLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_configlock.moc"

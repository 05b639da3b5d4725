/*
 * Makes writes of Config.ini fail at different steps and checks that the old file survives whole,
 * with nothing left beside it. Some failures are real, from a small full tmpfs or a file size
 * limit; others come from functions put into the table that fileCalls() returns. A case writes the
 * old file first, then sets up the failure, writes a key, and puts the calls and the limit back
 * before it compares. Failed syncs take another path: they come after the write has succeeded and
 * reach a report function. cleanup() undoes whatever a case that stopped early left in force.
 */
#include "base/apperror.h"
#include "settings/configfile.h"
#include "settings/deferredsync.h"
#include "settings/filereplace.h"
#include "support/errortext.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Config");

// Old content of a few pages, so that the new file needs room of its own.
QByteArray oldContent()
{
    // 25 bytes of text, 10000 of padding and a line break make 10026 bytes, which take three pages
    // of 4096. A new file of that size fits neither into one free page nor under a limit of 4096.
    return "[Config]\nWords=5\nPadding=" + QByteArray(10000, 'p') + '\n';
}

// Writes to the file until the filesystem refuses another byte; the size written.
qint64 fillUp(const QString &path)
{
    // Returns -1 if the file cannot be opened and 0 if not even one byte fits, so callers check
    // for more than 0.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return -1;
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written <= 0)
            break;
        // The last write may be a short one, so the bytes really written are counted, not the
        // blocks.
        size += written;
    }
    ::close(fd);
    return size;
}

// The calls a row puts in place of the kernel's, failing as a full disk or a lost write does.
int writesLeft = 0;
ssize_t writeThenFail(int fd, const void *data, size_t size)
{
    // With 3 left, three calls write at most 100 bytes each and the fourth fails, so the writer
    // has to carry on after a short write. With 0 the first call fails. The count is taken down
    // after the comparison.
    if (writesLeft-- > 0)
        return ::write(fd, data, qMin<size_t>(size, 100));
    errno = ENOSPC;
    return -1;
}
int syncFails(int)
{
    errno = ENOSPC;
    return -1;
}
// The descriptor is really closed, so none leaks. errno is set afterwards, as the real close could
// change it.
int closeFails(int fd)
{
    ::close(fd);
    errno = EIO;
    return -1;
}

} // namespace

class TestConfigWrite final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path();
    }
    void cleanup()
    {
        // Pending syncs run first, while the report they may call and the folder they work in are
        // still there. The report is dropped next, as it may hold a pointer to this object.
        flushPendingSyncs();
        setSyncFailureReport({});
        restoreKernel();
        // Detaching works even if something in the folder is still open. It has to happen before
        // the next init() deletes the temporary folder that contains the mount point.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_mounted = false;
    }

    void aFailedWriteKeepsTheOldFileByteForByte_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("a full filesystem refuses the first byte") << QStringLiteral("full disk");
        QTest::newRow("a filesystem with one free page takes part of the file")
            << QStringLiteral("nearly full disk");
        QTest::newRow("the file size limit cuts the write short") << QStringLiteral("size limit");
        QTest::newRow("ENOSPC on the first write") << QStringLiteral("write fails");
        QTest::newRow("short writes, then ENOSPC") << QStringLiteral("write fails later");
        QTest::newRow("an I/O error reported at close") << QStringLiteral("close fails");
    }
    void aFailedWriteKeepsTheOldFileByteForByte()
    {
        QFETCH(QString, failure);
        // Matches both "full disk" and "nearly full disk"; the other rows stay in the plain
        // temporary folder.
        if (failure.endsWith(QLatin1String("disk"))) {
            m_folder = m_dir->filePath(QStringLiteral("small"));
            QVERIFY(QDir().mkpath(m_folder));
            // 256k is 64 pages of 4096, enough for the old file and quickly filled. Mounting needs
            // privileges, so a refusal skips the row and does not fail it.
            if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                        "size=256k") != 0)
                QSKIP("no tmpfs can be mounted here; the rows through the write calls stand in");
            m_mounted = true;
        }
        const QString path = m_folder + QStringLiteral("/Config.ini");
        const QByteArray before = oldContent();
        // Has to come before the failure is set up, or this write would fail itself.
        QVERIFY(writeBytes(path, before));
        const QString filler = m_folder + QStringLiteral("/filler");
        if (failure.endsWith(QLatin1String("disk"))) {
            const qint64 size = fillUp(filler);
            QVERIFY(size > 0);
            // Cutting 4096 bytes off the filler frees one page, so the new file begins well and
            // runs out of room partway.
            if (failure == QLatin1String("nearly full disk"))
                QCOMPARE(::truncate(QFile::encodeName(filler).constData(), size - 4096), 0);
        } else if (failure == QLatin1String("size limit")) {
            // By default this signal ends the process; ignored, it leaves write to fail with an
            // error that the code under test can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered. A lowered hard limit could not be raised again
            // without privileges.
            const rlimit limit{4096, RLIM_INFINITY};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        } else if (failure == QLatin1String("write fails")) {
            writesLeft = 0;
            fileCalls().write = writeThenFail;
        } else if (failure == QLatin1String("write fails later")) {
            writesLeft = 3;
            fileCalls().write = writeThenFail;
        } else {
            fileCalls().close = closeFails;
        }
        // Taken with the filler already there and before the write, so an abandoned new file would
        // make the later listing differ.
        const QStringList entries =
            QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // The ConfigFile lives inside the lambda, so it is made with the failure in place and is
        // gone before the folder is checked.
        const QString message = errorText([&] {
            ConfigFile config(path);
            config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("12"));
        });
        // Comes before the comparisons, so that they run with the real calls and without the size
        // limit.
        restoreKernel();
        QCOMPARE(message, QStringLiteral("Unable to write to ") + path);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 entries);
    }

    // The sync runs after the write returned, so the file holds the new content whole; the
    // failure is reported then, naming the file as a failed write does.
    void aFailedSyncIsReportedAfterTheWrite()
    {
        const QString path = m_folder + QStringLiteral("/Config.ini");
        QVERIFY(writeBytes(path, oldContent()));
        const QStringList entries =
            QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Called from the syncing thread, so the list is not looked at until flushPendingSyncs()
        // has returned.
        setSyncFailureReport([this](const AppError &error) { m_syncReports << error.message(); });
        fileCalls().fdatasync = syncFails;

        const QString message = errorText([&] {
            ConfigFile config(path);
            config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("12"));
        });
        restoreKernel();
        QCOMPARE(message, NothingThrown);
        // Page=12 lands at the end because [Config] is the only section. Reading again after the
        // flush shows that a failed sync does not take the write back.
        QCOMPARE(readBytes(path), oldContent() + "Page=12\n");
        flushPendingSyncs();
        QCOMPARE(m_syncReports, QStringList{QStringLiteral("Unable to write to ") + path});
        QCOMPARE(readBytes(path), oldContent() + "Page=12\n");
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 entries);
    }

    // Once the disk has room again, the next write lands.
    void aWriteAfterTheDiskFreesUpLands()
    {
        m_folder = m_dir->filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(m_folder));
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no tmpfs can be mounted here");
        m_mounted = true;
        const QString path = m_folder + QStringLiteral("/Config.ini");
        QVERIFY(writeBytes(path, oldContent()));
        const QString filler = m_folder + QStringLiteral("/filler");
        QVERIFY(fillUp(filler) > 0);
        // One ConfigFile makes both the failed and the successful write, so a failure must leave
        // the object usable. The pages differ so that a value kept from the failed write would be
        // noticed.
        ConfigFile config(path);
        QVERIFY_THROWS_EXCEPTION(
            AppError, config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("1")));
        // fillUp() has closed the filler, so removing it gives the room back at once.
        QVERIFY(QFile::remove(filler));
        config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("2"));
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Page"), QString()), QStringLiteral("2"));
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), QString()),
                 QStringLiteral("5"));
    }

private:
    // May be called more than once: the cases call it before their checks, and cleanup() calls it
    // again for those that returned early.
    void restoreKernel()
    {
        fileCalls() = m_kernelCalls;
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    bool m_mounted = false;
    // Written on the syncing thread, read once the syncs have run.
    QStringList m_syncReports;
    // A copy taken when the test object is built, before a case has replaced a call.
    const FileCalls m_kernelCalls = fileCalls();
};

QTEST_GUILESS_MAIN(TestConfigWrite)
#include "tst_configwrite.moc"

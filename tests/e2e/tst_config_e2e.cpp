#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"
#include "pages/pageindex.h"
#include "pages/pagereading.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString AppTitle = QStringLiteral("KavrinTXT小说阅读器");
constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

// A filesystem of its own at a folder, as small as asked; unmounted when the case ends.
class SmallFilesystem final
{
public:
    bool mount(const QString &folder, qint64 bytes)
    {
        m_folder = QFile::encodeName(folder);
        const QByteArray size = "size=" + QByteArray::number(bytes);
        // The size option caps the tmpfs. Mounting needs privileges, and the caller skips its case
        // when this returns false.
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, size.constData()) == 0;
        return m_mounted;
    }
    ~SmallFilesystem()
    {
        // MNT_DETACH takes the mount out of the tree even while something still uses it.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

qint64 treeSize(const QString &folder)
{
    qint64 size = 0;
    // Hidden entries are left out here and in copyTree alike, so the sum covers just what gets
    // copied.
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        size += entry.isDir() ? treeSize(entry.filePath()) : entry.size();
    return size;
}

// Copies a folder's files and sub-folders, keeping their permissions.
bool copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        // QFile::copy does not overwrite, so a file already at the target fails the whole copy;
        // mkpath accepts a folder that exists.
        const bool copied = entry.isDir()
                                ? QDir().mkpath(target) && copyTree(entry.filePath(), target)
                                : QFile::copy(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

// Writes to the file until the filesystem refuses another byte.
bool fillUp(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    // A short write is counted and the loop goes on; an error or 0 ends it. If not one byte
    // fitted, the result is false.
    for (ssize_t written; (written = ::write(fd, block.constData(), size_t(block.size()))) > 0;)
        size += written;
    ::close(fd);
    return size > 0;
}

} // namespace

class TestConfigE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application folder on a full disk: a page turn reports that Config.ini cannot be
    // written and leaves it as it was, instead of emptying it; once there is room, turns go on.
    void aFullDiskNeverEmptiesConfigIni()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString built = app.path(QStringLiteral("built"));
        // The folder is moved aside because a mount hides whatever lies at its mount point; the
        // program is then copied back to the same path.
        QVERIFY(QDir().rename(app.app(), built));
        QVERIFY(QDir().mkpath(app.app()));
        // Declared after app and before reader: on leaving the case the reader is destroyed first,
        // then the mount, then the temporary folder.
        SmallFilesystem small;
        // Room for the program and 2 MB more, as the disk the fault was first seen on.
        if (!small.mount(app.app(), treeSize(built) + (2 << 20)))
            QSKIP("no tmpfs can be mounted here; tests/settings checks full disks through the "
                  "write calls");
        QVERIFY(copyTree(built, app.app()));

        // The novel lies beside app/, outside the small filesystem, so it takes none of the room
        // there.
        const QString novel = app.path(QStringLiteral("novel.txt"));
        QFile text(novel);
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write(QByteArray("A line of the novel.\n").repeated(2000)) > 0);
        text.close();
        QVERIFY(app.writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + novel,
                                 QStringLiteral("Page=1")}));

        ReaderProcess reader(display);
        // The second start runs only if the first fails, as where network namespaces are refused.
        QVERIFY2(reader.start(app, ReaderProcess::Network::None, &error) ||
                     reader.start(app, ReaderProcess::Network::Host, &error),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional<QString>(novel), StartTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(app.config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("1")), ScreenTimeout);

        QVERIFY(fillUp(app.app() + QStringLiteral("filler")));
        const QByteArray before = app.configBytes();
        // Shows that the snapshot holds real settings, so the comparisons below cannot pass on an
        // empty file.
        QVERIFY(before.contains("File=" + novel.toUtf8()));
        display.keys(reader.window(), {QStringLiteral("Right")});
        WindowId box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = reader.otherWindowNamed(AppTitle)) != 0, ScreenTimeout);
        // Compared while the box is open and again after it closes, so a change at either moment
        // is caught.
        QCOMPARE(app.configBytes(), before);
        display.keys(box, {QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindowNamed(AppTitle), WindowId(0), ScreenTimeout);
        QCOMPARE(app.configBytes(), before);
        // The pattern would also list a leftover such as Config.ini.tmp; only the file itself may
        // remain.
        QCOMPARE(
            QDir(app.app()).entryList({QStringLiteral("Config.ini*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Config.ini")});

        // The failed turn left the page number as it was, so the next one reaches page 2.
        QVERIFY(QFile::remove(app.app() + QStringLiteral("filler")));
        display.keys(reader.window(), {QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(app.config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("2")), ScreenTimeout);
        QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
    }

    // The index the first start made of its book is on disk when the reader has gone, in the
    // cache folder beside Config.ini, for the next start to read the book by.
    void aStartLeavesItsBooksIndexBesideConfigIni()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString novel = app.path(QStringLiteral("novel.txt"));
        QVERIFY(writeNovel(novel));
        // An index is kept only of a file whose last change lies a step of the file clock behind.
        QVERIFY(QTest::qWaitFor([&] { return OpenFile(novel).stamp().settled(); }, 10000));
        QVERIFY(app.writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + novel,
                                 QStringLiteral("Page=1")}));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional<QString>(novel), StartTimeout);
        QCOMPARE(::kill(pid_t(reader.process().processId()), SIGTERM), 0);
        QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs after the signal");

        const QString folder = app.app() + QStringLiteral("cache");
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        BookIndexCache next;
        next.keepOnDisk(folder);
        const std::optional<BookIndex> kept =
            next.find(novel, TextEncoding::Undecided, OpenFile(novel));
        QVERIFY(kept && kept->pages);
        QCOMPARE(kept->pages->length, loadPage(novel, 1, 1000, PassOptions{}).length);
    }

    // Asked to end, the reader leaves through its quit path, as when its window is closed, so
    // the syncs still pending run before it is gone.
    void aTerminationSignalEndsTheReaderAsItsWindowWouldBeClosed_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aTerminationSignalEndsTheReaderAsItsWindowWouldBeClosed()
    {
        QFETCH(int, signal);
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString novel = app.path(QStringLiteral("novel.txt"));
        QVERIFY(writeNovel(novel));
        QVERIFY(app.writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + novel,
                                 QStringLiteral("Page=1")}));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional<QString>(novel), StartTimeout);
        display.keys(reader.window(), {QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(app.config(QStringLiteral("Page")),
                                  std::optional<QString>(QStringLiteral("2")), ScreenTimeout);

        // The reader must be running here: QProcess gives pid 0 for a process that is not, and
        // kill takes 0 as the caller's own process group.
        QCOMPARE(::kill(pid_t(reader.process().processId()), signal), 0);
        QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs after the signal");
        // Death by the signal's default action would show as CrashExit; NormalExit with code 0
        // means the reader caught it and left by itself.
        QCOMPARE(reader.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(reader.process().exitCode() == 0, qPrintable(reader.logTail().right(600)));
        QCOMPARE(app.config(QStringLiteral("Page")), std::optional<QString>(QStringLiteral("2")));
    }

    // A box raised while the first window is made runs a loop of its own; the signal must end
    // that and the program with it, the first time.
    void aTerminationSignalEndsTheReaderDuringAStartUpBox_data()
    {
        aTerminationSignalEndsTheReaderAsItsWindowWouldBeClosed_data();
    }
    void aTerminationSignalEndsTheReaderDuringAStartUpBox()
    {
        QFETCH(int, signal);
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString novel = app.path(QStringLiteral("novel.txt"));
        QVERIFY(writeNovel(novel));
        QVERIFY(app.writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + novel,
                                 QStringLiteral("Page=abc")}));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        const auto errorBox = [&] {
            return display.windowName(reader.window()) == AppTitle
                       ? reader.window()
                       : reader.otherWindowNamed(AppTitle);
        };
        QTRY_VERIFY_WITH_TIMEOUT(errorBox() != 0, StartTimeout);

        QCOMPARE(::kill(pid_t(reader.process().processId()), signal), 0);
        QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs after one signal");
        QCOMPARE(reader.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(reader.process().exitCode() == 0, qPrintable(reader.logTail().right(600)));
        QCOMPARE(app.config(QStringLiteral("File")), std::optional<QString>(novel));
        QVERIFY(!QFileInfo::exists(app.configPath() + QStringLiteral(".lock")));
    }
};

QTEST_GUILESS_MAIN(TestConfigE2E)
#include "tst_config_e2e.moc"

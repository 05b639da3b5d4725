/*
 * Checks the path and volume helpers, partly with tables of inputs and expected results and partly
 * against the machine the tests run on. A slot ending in _data fills the table for the slot named
 * without that ending; Qt Test then runs that slot once per row, and it fetches the columns by
 * name. The list of ready volumes is held against the mount table read straight from the kernel.
 * Directory tests work in temporary folders, and one of them changes the working directory of the
 * whole process for a moment.
 */
#include "base/apperror.h"
#include "base/filesystem.h"
#include "support/errortext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One line of the mount table, cut down to what isPseudoVolume takes: the mount point and the
// filesystem type.
struct Mount
{
    QString root;
    QString type;
};

// The kernel's own table, which also holds what QStorageInfo drops by itself.
QList<Mount> kernelMounts()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QList<Mount> mounts;
    // Files under /proc report a size of zero, so the table is read until no more data comes and
    // split afterwards.
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The fields used are the second and third, mount point and type. The table ends in a line
        // break, so the split leaves an empty last line with a single field, which is skipped here
        // instead of being indexed.
        if (fields.size() < 3)
            continue;
        QString root = QString::fromUtf8(fields.at(1));
        // A space separates the fields, so the kernel writes one inside a mount point as a
        // backslash and the digits 040. With the doubled backslash the search is for those four
        // characters: "/mnt/my\040disk" becomes "/mnt/my disk".
        root.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        mounts.append({root, QString::fromUtf8(fields.at(2))});
    }
    return mounts;
}

// The labels stay empty, because volumeRootOf is tested on mount points alone. The order given is
// kept, and volumeRoot relies on that.
QList<Volume> volumesAt(const QStringList &roots)
{
    QList<Volume> volumes;
    for (const QString &root : roots)
        volumes.append({root, QString()});
    return volumes;
}

} // namespace

// The class has no fields: each slot builds what it needs, so none depends on another having run
// before it.
class TestFileSystem final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Neither column decides alone. The type tmpfs is pseudo at /dev/shm but not at /tmp, and
    // /run/media is pseudo while a stick mounted below it is not.
    void pseudoVolumeRule_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pseudo");
        QTest::newRow("proc is a kernel interface") << "/proc"
                                                    << "proc" << true;
        QTest::newRow("cgroup is a kernel interface") << "/sys/fs/cgroup/cpu"
                                                      << "cgroup" << true;
        QTest::newRow("an automount trigger is no volume wherever it is") << "/mnt/auto"
                                                                          << "autofs" << true;
        QTest::newRow("tmpfs under /dev belongs to the system") << "/dev/shm"
                                                                << "tmpfs" << true;
        QTest::newRow("tmpfs under /run belongs to the system") << "/run/user/0"
                                                                << "tmpfs" << true;
        QTest::newRow("a desktop's fuse mount under /run belongs to the system")
            << "/run/user/1000/gvfs"
            << "fuse.gvfsd-fuse" << true;
        QTest::newRow("/run/media itself belongs to the system") << "/run/media"
                                                                 << "tmpfs" << true;
        QTest::newRow("a medium under /run/media is a volume") << "/run/media/anna/STICK"
                                                               << "vfat" << false;
        QTest::newRow("a medium under /media is a volume") << "/media/anna/STICK"
                                                           << "vfat" << false;
        QTest::newRow("tmpfs at /tmp is a RAM drive") << "/tmp"
                                                      << "tmpfs" << false;
        QTest::newRow("the root filesystem is a volume") << "/"
                                                         << "ext4" << false;
        QTest::newRow("an overlay root is a volume") << "/"
                                                     << "overlay" << false;
        // Rules out a plain test for the prefix "/dev": "/devel" passes that, but the character
        // after the prefix is "e" and not a separator, so the path lies outside /dev.
        QTest::newRow("a name that only begins like /dev is a volume") << "/devel"
                                                                       << "ext4" << false;
    }
    void pseudoVolumeRule()
    {
        QFETCH(QString, root);
        QFETCH(QString, type);
        QFETCH(bool, pseudo);
        QCOMPARE(isPseudoVolume(root, type), pseudo);
    }

    // Expects no particular mount except the root, so it can run on differing machines. What the
    // rule calls pseudo must be missing from the list, and what is listed must be mounted; that
    // each real mount is listed is not demanded.
    void volumesOfThisMachine()
    {
        const QList<Volume> volumes = readyVolumes();
        QStringList roots;
        for (const Volume &volume : volumes)
            roots << volume.root;
        QVERIFY2(roots.contains(QStringLiteral("/")), qPrintable(roots.join(QLatin1Char(','))));
        QStringList sorted = roots;
        // QString compares by UTF-16 code units, so "/" comes first and "/Data" stands before
        // "/data". readyVolumes has to deliver this very order.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(roots, sorted);
        const QList<Mount> mounts = kernelMounts();
        // An unreadable table comes back as an empty list. Without this check the first loop below
        // would run zero times and prove nothing.
        QVERIFY(!mounts.isEmpty());
        for (const Mount &mount : mounts) {
            if (isPseudoVolume(mount.root, mount.type))
                QVERIFY2(!roots.contains(mount.root), qPrintable(mount.root + u' ' + mount.type));
        }
        for (const QString &root : roots) {
            const bool mounted = std::any_of(mounts.begin(), mounts.end(),
                                             [&](const Mount &m) { return m.root == root; });
            QVERIFY2(mounted, qPrintable(root));
        }
    }

    void caption_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no label shows the bare root") << "/"
                                                      << ""
                                                      << "/";
        QTest::newRow("a label follows in capitals in brackets") << "/mnt/usb"
                                                                 << "Stick 2"
                                                                 << "/mnt/usb [STICK 2]";
        QTest::newRow("the root keeps its letter case") << "/media/Anna/Books"
                                                        << "books"
                                                        << "/media/Anna/Books [BOOKS]";
        // Chinese characters have no upper case, so turning the label into capitals has to leave
        // them as they are.
        QTest::newRow("a Chinese label is kept") << "/media/a"
                                                 << "小说"
                                                 << "/media/a [小说]";
    }
    void caption()
    {
        QFETCH(QString, root);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        // The braced pair goes in by position, root first and label second. Both are strings, so
        // swapping them would still compile and show up only as a wrong caption.
        QCOMPARE(volumeCaption({root, label}), caption);
    }

    void volumeRoot_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("root");
        QTest::newRow("the root filesystem holds what no other volume does") << "/etc"
                                                                             << "/";
        QTest::newRow("the root itself") << "/"
                                         << "/";
        QTest::newRow("a mount point is its own root") << "/mnt/usb"
                                                       << "/mnt/usb";
        QTest::newRow("inside a mount point") << "/mnt/usb/books/a"
                                              << "/mnt/usb";
        QTest::newRow("the longest mount point that contains it wins") << "/mnt/usb/inner/a"
                                                                       << "/mnt/usb/inner";
        // As text "/mnt/usb2/a" begins with "/mnt/usb", but "2" follows where a separator would
        // have to be. Only "/" is left to contain it.
        QTest::newRow("a sibling sharing the mount point's prefix is outside it") << "/mnt/usb2/a"
                                                                                  << "/";
    }
    void volumeRoot()
    {
        QFETCH(QString, dir);
        QFETCH(QString, root);
        // The order defeats a search that takes the first or the last match. For
        // "/mnt/usb/books/a" the first match is "/", which is wrong; for "/mnt/usb/inner/a" the
        // last match is "/mnt/usb", which is wrong too.
        const QStringList roots = {QStringLiteral("/mnt/usb/inner"), QStringLiteral("/"),
                                   QStringLiteral("/mnt/usb"), QStringLiteral("/home")};
        QCOMPARE(volumeRootOf(dir, volumesAt(roots)), root);
    }

    // With nothing to match, the answer is still "/" and not an empty string.
    void volumeRootWithoutVolumes() { QCOMPARE(volumeRootOf(QStringLiteral("/a"), {}), u"/"); }

    void join_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("joined");
        QTest::newRow("one separator after a directory") << "/books/new"
                                                         << "/books/new/x";
        // Putting a separator after the directory in all cases would give "//x" here.
        QTest::newRow("none added after the root") << "/"
                                                   << "/x";
    }
    void join()
    {
        QFETCH(QString, dir);
        QFETCH(QString, joined);
        QCOMPARE(joinPath(dir, QStringLiteral("x")), joined);
    }

    void clean_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("clean");
        QTest::newRow("a trailing separator is dropped") << "/books/"
                                                         << "/books";
        QTest::newRow("doubled separators become one") << "//books//new"
                                                       << "/books/new";
        // Traced: "." is dropped and "a" is cancelled by the ".." after it, which leaves
        // "/books/b".
        QTest::newRow("dot segments are resolved") << "/books/./a/../b"
                                                   << "/books/b";
        // The exception to the first row: dropping the trailing separator here would leave an
        // empty path.
        QTest::newRow("the root keeps its separator") << "/"
                                                      << "/";
    }
    void clean()
    {
        QFETCH(QString, dir);
        QFETCH(QString, clean);
        QCOMPARE(cleanDirectory(dir), clean);
    }

    void relativeDirectoryIsTakenFromTheCurrentOne()
    {
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("sub")));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(temp.path()));
        const QString entered = enterableDirectory(QStringLiteral("sub/"));
        // The old directory comes back before the comparison, because a failing QCOMPARE leaves
        // the slot at once. Later tests would then run in a folder that QTemporaryDir has deleted.
        QDir::setCurrent(before);
        QCOMPARE(entered, temp.path() + QStringLiteral("/sub"));
    }

    void unenterable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The %1 is filled in by unenterable, since the temporary path is not yet known while the
        // table is built.
        QTest::newRow("a missing directory") << "gone"
                                             << "Directory '%1' does not exist";
        QTest::newRow("a file standing at the path") << "file.txt"
                                                     << "'%1' is not a directory";
        // Linux filesystems commonly allow 255 bytes in a name, so 300 make the lookup fail with
        // "name too long" and not with "no such file". The user must get the same message for
        // both.
        QTest::newRow("a name too long to exist")
            << QString(300, QLatin1Char('n')) << "Directory '%1' does not exist";
    }
    void unenterable()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir temp;
        QFile file(temp.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = temp.filePath(name);
        QCOMPARE(errorText([&] { enterableDirectory(path); }), message.arg(path));
    }

    // QString() is null as well as empty. Only the type of the exception is checked here, not its
    // text.
    void emptyNameIsRefused() { QVERIFY_THROWS_EXCEPTION(AppError, enterableDirectory(QString())); }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"

/*
 * Lists volumes and directory entries, and checks paths before they are used, reporting a failed
 * check as an AppError. Paths are handled as decoded text and turned into bytes by nativePath just
 * before a system call, so names that are not UTF-8 still reach the disk. Volume roots and
 * directories are compared as text by isInside, which needs them absolute and clean.
 */
#include "base/filesystem.h"

#include "base/apperror.h"
#include "base/nativepath.h"

#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isInside(const QString &path, const QString &root)
{
    // Adding a slash to "/" would give "//", which starts no clean path.
    if (root == QLatin1String("/"))
        return path.startsWith(root);
    // The slash keeps /mnt/usb2 from counting as inside /mnt/usb.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

bool isPseudoVolume(const QString &root, const QString &fileSystemType)
{
    static const QStringList kernelTypes = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),     QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),    QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),  QStringLiteral("debugfs"),   QStringLiteral("tracefs"),
        QStringLiteral("configfs"),    QStringLiteral("pstore"),    QStringLiteral("bpf"),
        QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"), QStringLiteral("fusectl"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),  QStringLiteral("rpc_pipefs"),
        QStringLiteral("nsfs"),        QStringLiteral("autofs"),    QStringLiteral("selinuxfs"),
    };
    static const QStringList systemTrees = {QStringLiteral("/dev"), QStringLiteral("/proc"),
                                            QStringLiteral("/sys"), QStringLiteral("/run")};
    // The type decides first, wherever it is mounted. tmpfs is not listed, so one on /tmp stays
    // while one on /run falls to the trees below.
    if (kernelTypes.contains(fileSystemType))
        return true;
    // Desktop systems mount removable media under /run/media.
    if (isInside(root, QStringLiteral("/run/media")) && root != QLatin1String("/run/media"))
        return false;
    return std::any_of(systemTrees.begin(), systemTrees.end(),
                       [&](const QString &tree) { return isInside(root, tree); });
}

QList<Volume> readyVolumes()
{
    QList<Volume> volumes;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &storage : mounted) {
        if (storage.isValid() && storage.isReady() &&
            !isPseudoVolume(storage.rootPath(), QString::fromLatin1(storage.fileSystemType())))
            volumes.append({storage.rootPath(), storage.name()});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume &a, const Volume &b) { return a.root < b.root; });
    return volumes;
}

QString volumeCaption(const Volume &volume)
{
    if (volume.label.isEmpty())
        return volume.root;
    return volume.root + QStringLiteral(" [") + volume.label.toUpper() + QLatin1Char(']');
}

QString volumeRootOf(const QString &dir, const QList<Volume> &volumes)
{
    // The shortest possible root, so any other match replaces it: /mnt/usb/books with "/" and
    // "/mnt/usb" mounted gives "/mnt/usb".
    QString best = QStringLiteral("/");
    for (const Volume &volume : volumes) {
        if (isInside(dir, volume.root) && volume.root.size() > best.size())
            best = volume.root;
    }
    return best;
}

QString joinPath(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QString cleanDirectory(const QString &dir)
{
    return absolutePath(dir);
}

QString enterableDirectory(const QString &dir)
{
    if (dir.isEmpty())
        throw AppError(QStringLiteral("No directory was named"));
    const QString path = cleanDirectory(dir);
    const QByteArray native = nativePath(path);
    // access follows links, so a broken one counts as missing. Existence is asked first so that
    // each cause gets its own message.
    if (::access(native.constData(), F_OK) != 0)
        throw AppError(QStringLiteral("Directory '%1' does not exist").arg(path));
    if (!isExistingDirectory(path))
        throw AppError(QStringLiteral("'%1' is not a directory").arg(path));
    // Read permission is needed to list the names, execute permission to reach the entries.
    if (::access(native.constData(), R_OK | X_OK) != 0)
        throw AppError(QStringLiteral("Directory '%1' cannot be read").arg(path));
    return path;
}

QStringList entryNames(const QString &dir, QDir::Filters kinds, const QStringList &masks)
{
    QStringList names;
    const QList<DirectoryEntry> entries = directoryEntries(dir);
    for (const DirectoryEntry &entry : entries) {
        // Pipes, devices and broken links are of neither kind, so they are left out whatever kinds
        // asks for.
        const bool kindWanted = (entry.isDirectory && kinds.testFlag(QDir::Dirs)) ||
                                (entry.isFile && kinds.testFlag(QDir::Files));
        if (kindWanted && !entry.name.startsWith(QLatin1Char('.')) &&
            (masks.isEmpty() || QDir::match(masks, entry.name)))
            names.append(entry.name);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case are ordered by the exact comparison, so A.txt stands
        // before a.txt whatever order the disk gives.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

void requireReadableFile(const QString &path)
{
    // Without waiting, so a named pipe with no writer cannot hold up the start.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path before its end is not a folder, so the named file
        // cannot exist either.
        if (errno == ENOENT || errno == ENOTDIR)
            throw AppError(QStringLiteral("找不到文件：%1").arg(path));
        throw AppError(QStringLiteral("无法读取文件：%1（%2）").arg(path, qt_error_string(errno)));
    }
    // A folder opens read-only without an error, so it has to be recognised by its mode. Pipes and
    // devices pass.
    struct stat status = {};
    const bool directory = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(fd);
    // Thrown only after the close, so the descriptor does not leak.
    if (directory)
        throw AppError(QStringLiteral("这是文件夹，不是文件：%1").arg(path));
}

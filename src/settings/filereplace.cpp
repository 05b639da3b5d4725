#include "settings/filereplace.h"

#include "base/nativepath.h"
#include "settings/deferredsync.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int SuffixLength = 6;
// The kernel's own bound on the links it follows in one path.
constexpr int MaxLinks = 40;

// The name of the file written beside the target: its name, a dot and six letters or digits.
QByteArray temporaryName(const QByteArray &target)
{
    QByteArray name = target + '.';
    for (int i = 0; i < SuffixLength; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
    return name;
}

bool isTemporaryName(const QString &name, const QString &targetName)
{
    if (name.size() != targetName.size() + 1 + SuffixLength ||
        !name.startsWith(targetName + QLatin1Char('.')))
        return false;
    const QString suffix = name.right(SuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](QChar letter) { return QLatin1StringView(Letters).contains(letter); });
}

// Everything up to and with the last separator; empty for a name in the working directory.
QByteArray folderOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

// The name that the chain of symbolic links at path ends in: path itself when it is no link.
// Absent for a loop or a chain too long.
std::optional<QByteArray> endOfLinks(QByteArray path)
{
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(path.constData(), target, sizeof target);
        if (size <= 0 || size == ssize_t(sizeof target))
            return std::nullopt;
        const QByteArray next(target, size);
        path = next.startsWith('/') ? next : folderOf(path) + next;
    }
    return std::nullopt;
}

int createBeside(const QByteArray &target, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = temporaryName(target);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const FileCalls &calls = fileCalls();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            calls.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

FileCalls &fileCalls()
{
    static FileCalls calls{::write, ::fdatasync, ::close};
    return calls;
}

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const std::optional<QByteArray> target = endOfLinks(nativePath(path));
    if (!target)
        return false;
    QByteArray name;
    const int fd = createBeside(*target, &name);
    if (fd < 0)
        return false;
    struct stat old;
    const bool keepMode = ::stat(target->constData(), &old) == 0;
    bool written = (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes);
    // A network filesystem may report a lost write only when the file is closed.
    written = fileCalls().close(fd) == 0 && written;
    // Renamed before it is synced, so the writer never waits for the disk. The bytes are in
    // the page cache, which a killed program leaves behind, so a kill loses nothing; a power
    // cut before the sync may leave the old file, or an empty one where the filesystem does
    // not flush a file renamed over another as ext4 does (auto_da_alloc).
    if (written && ::rename(name.constData(), target->constData()) == 0) {
        const QByteArray folder = folderOf(*target);
        syncLater(*target, folder.isEmpty() ? QByteArray(".") : folder, path);
        return true;
    }
    ::unlink(name.constData());
    return false;
}

AppError writeFailure(const QString &path)
{
    return AppError(QStringLiteral("Unable to write to ") + path);
}

void removeTemporaryFiles(const QString &path)
{
    const QString folder = absolutePath(path + QStringLiteral("/.."));
    const QString targetName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QList<DirectoryEntry> entries = directoryEntries(folder);
    for (const DirectoryEntry &entry : entries) {
        if (!isTemporaryName(entry.name, targetName))
            continue;
        // A replace makes regular files only: a link or a folder of such a name is left alone.
        const QByteArray native = nativePath(folder + QLatin1Char('/') + entry.name);
        struct stat status;
        if (::lstat(native.constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(native.constData());
    }
}

#include "settings/filereplace.h"

#include "base/nativepath.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name of the file written beside the target: its name and six letters or digits.
QByteArray temporaryName(const QByteArray &target)
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
    return name;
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
    const QByteArray target = nativePath(path);
    QByteArray name;
    const int fd = createBeside(target, &name);
    if (fd < 0)
        return false;
    struct stat old;
    const bool keepMode = ::stat(target.constData(), &old) == 0;
    bool written = (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
                   fileCalls().fdatasync(fd) == 0;
    // A network filesystem may report a lost write only when the file is closed.
    written = fileCalls().close(fd) == 0 && written;
    if (written && ::rename(name.constData(), target.constData()) == 0)
        return true;
    ::unlink(name.constData());
    return false;
}

#include "settings/configlock.h"

#include "base/nativepath.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether fd is still the file that the path names, not a link to it.
bool isNamedFile(int fd, const QByteArray &path)
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool isRegular(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Something stands at the path, and it is no regular file; a link is not followed.
bool holdsNonFile(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

} // namespace

ConfigLock::ConfigLock(const QString &path) : m_path(nativePath(path)) {}

ConfigLock::~ConfigLock()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.constData());
    ::close(m_fd);
}

ConfigLock::Outcome ConfigLock::lock(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (int sleepMs = 1;;) {
        // A link is never followed, so nothing is made or locked where it points; a pipe is
        // opened without waiting, only to be turned down.
        const int fd = ::open(m_path.constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0)
            return holdsNonFile(m_path) ? Outcome::NotAFile : Outcome::Failed;
        if (!isRegular(fd)) {
            ::close(fd);
            return Outcome::NotAFile;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (isNamedFile(fd, m_path)) {
                m_fd = fd;
                return Outcome::Held;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        // A filesystem that keeps no locks cannot share the file safely anyway.
        if (error == ENOLCK || error == EOPNOTSUPP) {
            ::unlink(m_path.constData());
            return Outcome::Unlockable;
        }
        if ((error != EWOULDBLOCK && error != EINTR) || deadline.hasExpired())
            return Outcome::Failed;
        QThread::msleep(sleepMs);
        sleepMs = qMin(sleepMs * 2, 20);
    }
}

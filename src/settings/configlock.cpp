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

// Whether fd is still the file that the path names.
bool isNamedFile(int fd, const QByteArray &path)
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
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

bool ConfigLock::lock(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (int sleepMs = 1;;) {
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (isNamedFile(fd, m_path)) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        // A filesystem that keeps no locks cannot share the file safely anyway; writing goes on
        // as it did before there was a lock.
        if (error == ENOLCK || error == EOPNOTSUPP) {
            ::unlink(m_path.constData());
            return true;
        }
        if ((error != EWOULDBLOCK && error != EINTR) || deadline.hasExpired())
            return false;
        QThread::msleep(sleepMs);
        sleepMs = qMin(sleepMs * 2, 20);
    }
}

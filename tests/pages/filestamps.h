#pragma once

// Changes to a file that its stamp may or may not show, and the wait for a stamp to settle.

#include "pages/filechunks.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Bytes at offset of the file written over in place, its size left as it is.
inline bool writeInPlace(const QString &path, qint64 offset, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    const bool written =
        fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Sets the file's modification time; the kernel sets its change time to now.
inline bool setModified(const QString &path, qint64 nanoseconds)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)}};
    const bool set = fd >= 0 && ::futimens(fd, times) == 0;
    return ::close(fd) == 0 && set;
}

// Waits until the file's last change lies a whole step of the file clock behind.
inline bool settle(const QString &path)
{
    return QTest::qWaitFor([&] { return OpenFile(path).stamp().settled(); }, 10000);
}

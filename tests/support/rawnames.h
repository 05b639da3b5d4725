#pragma once

// Files and folders made under names given as raw bytes, such as GBK names that are no UTF-8
// and that QFile cannot make.

#include <QByteArray>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

[[nodiscard]] inline bool makeRawDirectory(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

[[nodiscard]] inline bool makeRawFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

#pragma once

// Files and folders made under names given as raw bytes, such as GBK names that are no UTF-8
// and that QFile cannot make.

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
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

// The bytes of the file at a raw path; empty when it cannot be read.
inline QByteArray readRawFile(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return file.readAll();
    if (fd >= 0)
        ::close(fd);
    return {};
}

// Removes path and all that a folder there holds, links not followed; QTemporaryDir cannot
// reach names that are no UTF-8 to remove them.
[[nodiscard]] inline bool removeRawTree(const QByteArray &path)
{
    const auto remove = [](const char *entry, const struct stat *, int, FTW *) {
        return ::remove(entry);
    };
    return ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

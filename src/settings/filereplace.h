#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The system calls that put a replacement's bytes on disk. Tests put in calls that fail the
// way the kernel does (a full disk, an I/O error) at the step they choose.
struct FileCalls
{
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fdatasync)(int fd);
    int (*close)(int fd);
};
FileCalls &fileCalls();

// Writes bytes to a new file beside path, checks that every byte reached it and that it is
// synced, and only then renames it over path. On failure path is untouched and the new file
// gone. An existing file's permissions carry over.
bool replaceFile(const QString &path, const QByteArray &bytes);

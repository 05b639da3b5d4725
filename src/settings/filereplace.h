#pragma once

#include "base/apperror.h"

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

// The file replaced is the one that path names once a chain of symbolic links is followed,
// so the links stay links; where the last one points at nothing, that file is made.

// Writes bytes to a new file beside the file, checks that every byte reached it and that it
// closed cleanly, and only then renames it over the file; the syncs of the file and its folder
// follow on the syncing thread (settings/deferredsync.h). On failure the file is untouched and
// the new one gone. An existing file's permissions carry over.
bool replaceFile(const QString &path, const QByteArray &bytes);

// The error of a write or a sync of path that did not land.
AppError writeFailure(const QString &path);

// Removes the new files that replaces cut short before their rename left beside path itself,
// links not followed: regular files named as replaceFile names them (path's name, a dot and
// six letters or digits), nothing else.
void removeTemporaryFiles(const QString &path);

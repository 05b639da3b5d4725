#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// File names on Linux are bytes. Novels copied from Windows carry GBK names, which are not
// UTF-8, so the program shows and stores every name decoded by decodeFileName and finds the
// bytes on disk again through nativePath.

// The name's bytes as UTF-8 when they are valid UTF-8, else as GBK.
QString decodeFileName(const QByteArray &raw);

// Each component of a raw path decoded on its own by decodeFileName.
QString decodeFilePath(const QByteArray &raw);

// The bytes that name path on disk. A component that does not exist under its UTF-8 bytes is
// the entry of its directory whose decoded name reads the same; one that matches nothing stays
// as UTF-8, so the path names nothing.
QByteArray nativePath(const QString &path);

// path made absolute against the working directory (its bytes read as decodeFilePath reads
// them) and clean, by its name alone: the disk is not asked, so links stay as they are.
// Relative still when the working directory is gone.
QString absolutePath(const QString &path);

struct DirectoryEntry
{
    QString name;
    bool isDirectory = false;
    // A regular file, or a link to one.
    bool isFile = false;
};

// The entries of dir other than "." and "..", in the order the disk gives them; links are
// followed, and a broken link is of neither kind. Empty when dir cannot be read.
QList<DirectoryEntry> directoryEntries(const QString &dir);

// Anything but a folder, links followed.
bool isExistingFile(const QString &path);
bool isExistingDirectory(const QString &path);
// Anything at all, links followed, so a broken link is not.
bool isExistingPath(const QString &path);
// A regular file, or a link to one: no folder, pipe or device.
bool isRegularFile(const QString &path);

// The bytes of the regular file at path; absent when path names none or it cannot be read,
// so a pipe or a device is never opened.
std::optional<QByteArray> regularFileContent(const QString &path);

#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

// A mounted volume as the drive selector offers it; its root is the mount point.
struct Volume
{
    QString root;
    QString label;
};

// Kernel interfaces, and whatever is mounted in the system's runtime trees, hold no novels.
bool isPseudoVolume(const QString &root, const QString &fileSystemType);

// The ready volumes that are not pseudo filesystems, sorted by root.
QList<Volume> readyVolumes();

// The root, then a blank and the label in capitals in square brackets when there is a label.
QString volumeCaption(const Volume &volume);

// The longest root that contains dir (absolute and clean); "/" when none does.
QString volumeRootOf(const QString &dir, const QList<Volume> &volumes);

// Joined by one separator: none is added after a directory that ends with one, as "/" does.
QString joinPath(const QString &dir, const QString &name);

// The absolutePath of dir, so it has no trailing separator except "/".
QString cleanDirectory(const QString &dir);

// The clean form of dir; throws AppError naming it when it cannot be entered.
QString enterableDirectory(const QString &dir);

// Names of dir's entries of the given kinds, hidden ones left out, matching any of masks
// without regard to case (all when masks is empty), sorted without regard to case.
QStringList entryNames(const QString &dir, QDir::Filters kinds, const QStringList &masks = {});

// Throws AppError naming path, in the user's words, unless it names a file that can be read.
void requireReadableFile(const QString &path);

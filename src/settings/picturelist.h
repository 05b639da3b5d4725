#pragma once

#include <QString>
#include <QStringList>

// The "*.jpg" files of dir (case ignored, hidden and system files included, folders left out)
// in the order the directory listing yields them, with A to Z turned into a to z.
QStringList pictureNames(const QString &dir);

// The names of every folder in turn, each name once, where it first appears.
QStringList pictureNames(const QStringList &folders);

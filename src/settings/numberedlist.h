#pragma once

#include "settings/configfile.h"

#include <QList>
#include <QString>
#include <QStringList>

// A list kept in a section as numbered keys, one stem a column: File1, Page1, File2, Page2...

// The key of a column in row index (from 0).
QString numberedKey(const QString &stem, qsizetype index);

// The writes that make the section hold rows (each one value a stem) in rows 1 to capacity:
// only the entries that differ from what the file holds, and emptied ones where it held more,
// so that a change rewrites few lines and no old entry is left behind.
QList<ConfigWrite> numberedListWrites(const QString &section, const QStringList &stems,
                                      const QList<QStringList> &rows, qsizetype capacity,
                                      const ConfigFile::Snapshot &before);

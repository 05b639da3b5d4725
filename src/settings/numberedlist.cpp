/*
 * Compares the value each numbered key should hold with the snapshot and lists the writes that
 * close the gap; the caller applies them.
 */
#include "settings/numberedlist.h"

QString numberedKey(const QString &stem, qsizetype index)
{
    return stem + QString::number(index + 1);
}

QList<ConfigWrite> numberedListWrites(const QString &section, const QStringList &stems,
                                      const QList<QStringList> &rows, qsizetype capacity,
                                      const ConfigFile::Snapshot &before)
{
    // No stored value holds a line break, so this stands for an absent key.
    static const QString Absent = QStringLiteral("\n");
    QList<ConfigWrite> writes;
    for (qsizetype index = 0; index < capacity; ++index) {
        for (qsizetype column = 0; column < stems.size(); ++column) {
            const QString key = numberedKey(stems[column], index);
            // A row past the end, or a column its row lacks, counts as empty: with 2 rows and
            // capacity 10, keys 3 to 10 are emptied where they held text.
            const QString value = index < rows.size() ? rows[index].value(column) : QString();
            const QString stored = before.value(section, key, Absent);
            if (stored != value && !(value.isEmpty() && stored == Absent))
                writes.append({section, key, value});
        }
    }
    return writes;
}

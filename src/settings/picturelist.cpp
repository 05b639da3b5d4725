/*
 * Lists one folder's pictures by filtering its directory entries, and merges several folders by
 * running that listing on each.
 */
#include "settings/picturelist.h"

#include "base/nativepath.h"

#include <QDir>

namespace {

// Letters outside ASCII keep their case: "Ä1.JPG" becomes "Ä1.jpg".
QString asciiLower(QString name)
{
    for (QChar &c : name) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return name;
}

} // namespace

QStringList pictureNames(const QString &dir)
{
    QStringList names;
    const QList<DirectoryEntry> entries = directoryEntries(dir);
    for (const DirectoryEntry &entry : entries) {
        if (!entry.isDirectory && QDir::match(QStringLiteral("*.jpg"), entry.name))
            names.append(asciiLower(entry.name));
    }
    return names;
}

QStringList pictureNames(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        for (const QString &name : pictureNames(folder)) {
            // Names arrive already lowered, so this exact comparison counts "A.JPG" and a later
            // folder's "a.jpg" as one.
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

#include "pages/backgroundimage.h"

#include "base/nativepath.h"

#include <algorithm>

namespace {

// Settings may hold the name lower-cased, as the folder listing once showed it; of several
// files that match so, the first in the order of their names is taken.
QString nameOnDisk(const QString &folder, const QString &storedName)
{
    if (storedName.isEmpty() || isExistingPath(folder + storedName))
        return storedName;
    QStringList matches;
    const QList<DirectoryEntry> entries = directoryEntries(folder);
    for (const DirectoryEntry &entry : entries) {
        if (entry.isFile && entry.name.compare(storedName, Qt::CaseInsensitive) == 0)
            matches.append(entry.name);
    }
    return matches.isEmpty() ? storedName : *std::min_element(matches.begin(), matches.end());
}

QString picturePath(const ProgramFolders &folders, const QString &storedName)
{
    const QStringList candidates = folders.pictureFolders();
    for (const QString &folder : candidates) {
        const QString path = folder + nameOnDisk(folder, storedName);
        if (isExistingPath(path))
            return path;
    }
    return candidates.last() + storedName;
}

} // namespace

QString backgroundImageCss(const ProgramFolders &folders, const QString &storedName)
{
    const QString path = picturePath(folders, storedName);
    // The URL carries the bytes that name the file on disk. Every byte but the unreserved ones
    // and "/" is encoded, so blanks and brackets in a name cannot end the CSS url().
    const QByteArray url = "file://" + nativePath(path).toPercentEncoding("/");
    return QLatin1String("background-image:url(") + QString::fromLatin1(url) + QLatin1Char(')');
}

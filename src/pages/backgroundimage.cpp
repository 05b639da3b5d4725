#include "pages/backgroundimage.h"

#include <QDir>
#include <QUrl>

namespace {

// Settings may hold the name lower-cased, as the folder listing once showed it.
QString nameOnDisk(const QDir &folder, const QString &storedName)
{
    if (storedName.isEmpty() || folder.exists(storedName))
        return storedName;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(storedName, Qt::CaseInsensitive) == 0)
            return name;
    }
    return storedName;
}

} // namespace

QString backgroundImageCss(const QString &appDir, const QString &storedName)
{
    const QString folder = appDir + QLatin1String("BGImage/");
    const QString path = folder + nameOnDisk(QDir(folder), storedName);
    // Every byte but the unreserved ones and "/" is encoded, so blanks and brackets in a name
    // cannot end the CSS url().
    const QByteArray url = "file://" + QUrl::toPercentEncoding(path, "/");
    return QLatin1String("background-image:url(") + QString::fromLatin1(url) + QLatin1Char(')');
}

#include "settings/picturelist.h"

#include <QDir>

namespace {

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
    QStringList names = QDir(dir).entryList(
        {QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (QString &name : names)
        name = asciiLower(name);
    return names;
}

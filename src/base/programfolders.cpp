/*
 * Settles where each kind of file lives, in one of two layouts: everything in one folder, or
 * program data under an installation prefix and the user's files in the standard user locations.
 * The object only holds paths; makeConfigFolder alone creates anything.
 */
#include "base/programfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString ProgramName = QStringLiteral("kavrintxt");

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString userFolder(QStandardPaths::StandardLocation location)
{
    return withSlash(QStandardPaths::writableLocation(location)) + ProgramName + QLatin1Char('/');
}

} // namespace

// m_config is declared before the other folders and so initialised before them; they are built
// from it.
ProgramFolders::ProgramFolders(const QString &ownFolder)
    : m_config(withSlash(ownFolder)), m_data(m_config),
      m_userPictures(m_config + QStringLiteral("BGImage/")), m_cache(m_config)
{
}

ProgramFolders ProgramFolders::forExecutableIn(const QString &executableFolder)
{
    const QDir bin(executableFolder);
    const QString share = QDir::cleanPath(bin.filePath(QStringLiteral("../share/")) + ProgramName);
    // /usr/bin counts as installed only when /usr/share/kavrintxt is a folder; otherwise the
    // executable's folder serves for everything.
    if (bin.dirName() != QLatin1String("bin") || !QFileInfo(share).isDir())
        return ProgramFolders(executableFolder);
    ProgramFolders installed;
    installed.m_installed = true;
    installed.m_config = userFolder(QStandardPaths::GenericConfigLocation);
    installed.m_data = withSlash(share);
    installed.m_userPictures =
        userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("BGImage/");
    installed.m_cache = userFolder(QStandardPaths::GenericCacheLocation);
    return installed;
}

QStringList ProgramFolders::pictureFolders() const
{
    const QString own = m_data + QStringLiteral("BGImage/");
    // In the single-folder layout both paths are equal, and the folder is listed once.
    return m_userPictures == own ? QStringList{own} : QStringList{m_userPictures, own};
}

bool ProgramFolders::makeConfigFolder() const
{
    return QDir().mkpath(m_config);
}

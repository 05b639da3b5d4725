#pragma once

#include <QString>
#include <QStringList>

// Where the program reads its own files and keeps the user's; every folder ends with "/".
// Run from a folder of its own, all of them are that folder. Installed under a prefix
// (<prefix>/bin beside <prefix>/share/kavrintxt), it reads its data from the prefix and keeps
// the user's state in the user's own folders.
class ProgramFolders final
{
public:
    // A folder of its own, as the build's bin/ and a portable copy are; taken from a bare
    // folder name so that whatever ran in one application directory still does.
    ProgramFolders(const QString &ownFolder);

    // The layout the executable standing in executableFolder belongs to.
    static ProgramFolders forExecutableIn(const QString &executableFolder);

    bool isInstalled() const { return m_installed; }
    // Holds Config.ini.
    const QString &config() const { return m_config; }
    // Holds About.txt and the pictures that come with the program.
    const QString &data() const { return m_data; }
    // Holds the pictures the user adds; the program's own when it lives in a folder of its own.
    const QString &userPictures() const { return m_userPictures; }
    const QString &cache() const { return m_cache; }
    // The folders whose pictures are offered, the user's first: a picture of theirs takes the
    // place of one of the program's with the same name.
    QStringList pictureFolders() const;
    // False when the configuration folder is missing and cannot be made.
    bool makeConfigFolder() const;

private:
    ProgramFolders() = default;

    bool m_installed = false;
    QString m_config;
    QString m_data;
    QString m_userPictures;
    QString m_cache;
};

/*
 * Checks how ProgramFolders::forExecutableIn turns the folder of an executable into the folders
 * for configuration, data, pictures and cache. A case builds a small tree below m_root, asks for
 * the decision and checks the answers, comparing paths as plain strings, so a closing slash
 * counts. init() runs before each test function and each data row: it empties the tree and points
 * HOME and the XDG variables into it, so the real user's folders play no part.
 */
#include "base/programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The two ways the program lives: in a folder of its own, or installed under a prefix with
// the user's state in the XDG folders.
class TestProgramFolders final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Has no closing slash, since path() puts one between it and the relative part.
    QString m_root;

    QString path(const QString &relative) const { return m_root + u'/' + relative; }
    // Missing parents are made too, and a folder that already exists counts as success. The first
    // failure ends the walk with false.
    bool makeFolders(const QStringList &folders) const
    {
        return std::all_of(folders.begin(), folders.end(),
                           [this](const QString &folder) { return QDir().mkpath(path(folder)); });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // canonicalPath() gives an empty string for a path that does not exist, so it is asked of
        // the temporary folder itself and "/case" is added afterwards.
        m_root = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/case");
        // m_dir outlives the single case, so a usr/share/kavrintxt left by one case would make the
        // next look installed. Removing a folder that is not there yet also succeeds.
        QVERIFY(QDir(m_root).removeRecursively());
        QVERIFY(QDir().mkpath(m_root));
        // These are set anew each time because one case unsets the XDG variables for the whole
        // process. The folders they name are not made here.
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("xdg/config")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("xdg/cache")).toUtf8());
    }

    void aFolderOfItsOwnKeepsEverythingBesideTheProgram_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("executableFolder");
        QTest::newRow("the build's bin without a share folder beside it")
            << QStringList{QStringLiteral("build/bin")} << QStringLiteral("build/bin");
        // The share folder lies inside the executable's folder here. An install has it one level
        // up, as usr/share/kavrintxt is to usr/bin.
        QTest::newRow("a portable folder holding its own share/kavrintxt")
            << QStringList{QStringLiteral("KavrinTXT/share/kavrintxt")}
            << QStringLiteral("KavrinTXT");
        QTest::newRow("a bin beside a share folder that is not the program's")
            << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/other")}
            << QStringLiteral("usr/bin");
    }
    void aFolderOfItsOwnKeepsEverythingBesideTheProgram()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, executableFolder);
        QVERIFY(makeFolders(folders));
        const QString own = path(executableFolder) + u'/';
        const ProgramFolders decided = ProgramFolders::forExecutableIn(path(executableFolder));
        QVERIFY(!decided.isInstalled());
        QCOMPARE(decided.config(), own);
        QCOMPARE(decided.data(), own);
        // No row makes a BGImage folder, so the path is expected whether or not the folder exists.
        QCOMPARE(decided.userPictures(), own + QStringLiteral("BGImage/"));
        QCOMPARE(decided.cache(), own);
        QCOMPARE(decided.pictureFolders(), QStringList{own + QStringLiteral("BGImage/")});
    }

    void aFileNamedLikeTheDataFolderMakesNoInstall()
    {
        QVERIFY(makeFolders({QStringLiteral("usr/bin"), QStringLiteral("usr/share")}));
        QFile standIn(path(QStringLiteral("usr/share/kavrintxt")));
        // Opening for writing is what creates the file; it stays empty.
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.close();
        QVERIFY(!ProgramFolders::forExecutableIn(path(QStringLiteral("usr/bin"))).isInstalled());
    }

    void installedItReadsThePrefixAndKeepsTheUsersStateInTheirFolders()
    {
        QVERIFY(makeFolders({QStringLiteral("usr/bin"), QStringLiteral("usr/share/kavrintxt")}));
        const ProgramFolders decided =
            ProgramFolders::forExecutableIn(path(QStringLiteral("usr/bin")));
        QVERIFY(decided.isInstalled());
        QCOMPARE(decided.config(), path(QStringLiteral("xdg/config/kavrintxt/")));
        QCOMPARE(decided.data(), path(QStringLiteral("usr/share/kavrintxt/")));
        QCOMPARE(decided.userPictures(), path(QStringLiteral("xdg/data/kavrintxt/BGImage/")));
        QCOMPARE(decided.cache(), path(QStringLiteral("xdg/cache/kavrintxt/")));
        // The order is part of the check: the user's own pictures come before those of the prefix.
        QCOMPARE(decided.pictureFolders(),
                 QStringList({path(QStringLiteral("xdg/data/kavrintxt/BGImage/")),
                              path(QStringLiteral("usr/share/kavrintxt/BGImage/"))}));
    }

    void withoutXdgVariablesTheHomeFoldersServe()
    {
        // init() has just set these three, and sets them again before the next case.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CACHE_HOME");
        QVERIFY(makeFolders({QStringLiteral("usr/bin"), QStringLiteral("usr/share/kavrintxt")}));
        const ProgramFolders decided =
            ProgramFolders::forExecutableIn(path(QStringLiteral("usr/bin")));
        QCOMPARE(decided.config(), path(QStringLiteral("home/.config/kavrintxt/")));
        QCOMPARE(decided.userPictures(),
                 path(QStringLiteral("home/.local/share/kavrintxt/BGImage/")));
        QCOMPARE(decided.cache(), path(QStringLiteral("home/.cache/kavrintxt/")));
    }

    void theMissingConfigFolderIsMade()
    {
        QVERIFY(makeFolders({QStringLiteral("usr/bin"), QStringLiteral("usr/share/kavrintxt")}));
        const ProgramFolders decided =
            ProgramFolders::forExecutableIn(path(QStringLiteral("usr/bin")));
        // Neither xdg nor xdg/config exists yet, so making the folder has to make its parents as
        // well.
        QVERIFY(!QFileInfo::exists(decided.config()));
        QVERIFY(decided.makeConfigFolder());
        QVERIFY(QFileInfo(decided.config()).isDir());
        // A second call finds the folder in place and must still report success.
        QVERIFY(decided.makeConfigFolder());
    }

    void aFileWhereTheConfigFolderMustBeIsAFailure()
    {
        // xdg/config is made here because opening a file does not create the folders above it.
        QVERIFY(makeFolders({QStringLiteral("usr/bin"), QStringLiteral("usr/share/kavrintxt"),
                             QStringLiteral("xdg/config")}));
        QFile standIn(path(QStringLiteral("xdg/config/kavrintxt")));
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.close();
        QVERIFY(
            !ProgramFolders::forExecutableIn(path(QStringLiteral("usr/bin"))).makeConfigFolder());
    }
};

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"

/*
 * Installs the build tree once into a temporary prefix and runs the installed reader from there on
 * a virtual display. Each run gets a home folder below the same root, and the tests read the
 * Config.ini that appears in it. They also check that the prefix gains none. All paths derive from
 * m_root, so initTestCase has to succeed before a case can run.
 */
#include "e2e/novel.h"
#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"
#include "settings/configfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

struct Account
{
    uid_t user;
    gid_t group;
};

// The unprivileged account a root test runs the reader as.
std::optional<Account> normalAccount()
{
    // Switching the user takes root rights, an account named nobody and the setpriv tool; if one
    // of them is lacking there is no account, and the case that needs it is skipped.
    const passwd *entry = ::getpwnam("nobody");
    if (::geteuid() != 0 || !entry ||
        QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return std::nullopt;
    return Account{entry->pw_uid, entry->pw_gid};
}

// Changes the owner of this one path and not of what lies below it, so the caller has to name each
// folder and file.
bool giveTo(const QString &path, const Account &account)
{
    return ::chown(QFile::encodeName(path).constData(), account.user, account.group) == 0;
}

} // namespace

// The reader installed under a prefix as a distribution installs it, run by a user whose state
// lives in their own folders.
class TestInstallE2E final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The canonical path of m_dir. Paths built on it are compared as text with window titles and
    // stored values, so a symbolic link in the temporary folder's path must not remain in it.
    QString m_root;

    QString prefix() const { return m_root + QStringLiteral("/usr"); }
    QString executable() const { return prefix() + QStringLiteral("/bin/kavrintxt"); }

    // A home of its own for one case, its XDG folders pointed inside it.
    static QProcessEnvironment userVariables(const QString &home)
    {
        // Starts empty instead of from the system environment, so that no folder setting of the
        // account running the tests is carried over.
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("HOME"), home);
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        variables.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        variables.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        return variables;
    }

    bool noConfigInThePrefix() const
    {
        return !QFileInfo::exists(prefix() + QStringLiteral("/bin/Config.ini")) &&
               !QFileInfo::exists(prefix() + QStringLiteral("/share/kavrintxt/Config.ini"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
        // Others may enter, for the case run as a normal user.
        QVERIFY(QFile::setPermissions(m_root, QFile::permissions(m_root) | QFile::ExeOther |
                                                  QFile::ReadOther));
        QProcess install;
        // With both channels merged, readAll gives the failure message CMake's errors along with
        // its progress lines.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KAVRIN_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(KAVRIN_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
        QVERIFY(QFileInfo(executable()).isExecutable());
    }

    // Neither an argument nor an earlier Config.ini names a book here, so the reader has to find
    // About.txt by itself, relative to where it was installed.
    void withoutABookItShowsAboutFromItsShareFolder()
    {
        VirtualDisplay display;
        QString error;
        QVERIFY2(display.start(&error), qPrintable(error));
        const QString home = m_root + QStringLiteral("/about");
        QVERIFY(QDir().mkpath(home));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(executable(), home, userVariables(home), &error), qPrintable(error));
        const QString about = prefix() + QStringLiteral("/share/kavrintxt/About.txt");
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional<QString>(about), StartTimeout);
        const QString config = home + QStringLiteral("/config/kavrintxt/Config.ini");
        // The title can show before the file is written, so the value is polled; until the file
        // and key exist, the empty default simply fails the comparison and the wait goes on.
        QTRY_COMPARE_WITH_TIMEOUT(
            ConfigFile(config).ReadValue(QStringLiteral("Config"), QStringLiteral("File"), {}),
            about, ScreenTimeout);
        QVERIFY(noConfigInThePrefix());
    }

    void aTurnIsKeptInTheUsersConfigFolder_data()
    {
        QTest::addColumn<bool>("asNormalUser");
        QTest::newRow("as the user running the tests") << false;
        QTest::newRow("as a normal user") << true;
    }
    void aTurnIsKeptInTheUsersConfigFolder()
    {
        QFETCH(bool, asNormalUser);
        const std::optional<Account> account = normalAccount();
        if (asNormalUser && !account)
            QSKIP("only a root test can run the reader as another, normal user");
        VirtualDisplay display;
        QString error;
        QVERIFY2(display.start(&error), qPrintable(error));
        // Each row has its own home, so the second starts without the Config.ini that the first
        // one left, which belongs to another user when the tests run as root.
        const QString home =
            m_root + (asNormalUser ? QStringLiteral("/normal") : QStringLiteral("/running"));
        const QString book = home + QStringLiteral("/books/长篇.txt");
        QVERIFY(writeNovel(book));
        if (asNormalUser) {
            // The home is handed over along with the book because the reader, once it is the other
            // user, has to create its config folder there.
            for (const QString &path : {home, home + QStringLiteral("/books"), book})
                QVERIFY(giveTo(path, *account));
        }
        // setpriv sets both ids, drops the supplementary groups and then replaces itself with the
        // reader by exec, so no process of its own stays between the test and the reader. The book
        // is the last argument in either form.
        const QString program = asNormalUser ? QStringLiteral("setpriv") : executable();
        const QStringList arguments =
            asNormalUser ? QStringList{QStringLiteral("--reuid=%1").arg(account->user),
                                       QStringLiteral("--regid=%1").arg(account->group),
                                       QStringLiteral("--clear-groups"), executable(), book}
                         : QStringList{book};

        ReaderProcess reader(display);
        QVERIFY2(reader.start(program, home, userVariables(home), &error, arguments),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title(), std::optional<QString>(book), StartTimeout);
        display.keys(reader.window(), {QStringLiteral("Right")});
        const QString config = home + QStringLiteral("/config/kavrintxt/Config.ini");
        // A lambda, so that each try of the waiting macro reads the value anew, and the same
        // reading serves again after the reader has ended.
        const auto page = [&config] {
            return ConfigFile(config).ReadValue(QStringLiteral("Config"), QStringLiteral("Page"),
                                                {});
        };
        QTRY_COMPARE_WITH_TIMEOUT(page(), QStringLiteral("2"), ScreenTimeout);
        QCOMPARE(ConfigFile(config).ReadValue(QStringLiteral("Config"), QStringLiteral("File"), {}),
                 book);
        // The owner of the new file proves that the reader really ran as the other account and not
        // as root.
        if (asNormalUser)
            QCOMPARE(QFileInfo(config).ownerId(), account->user);
        QVERIFY(noConfigInThePrefix());

        QCOMPARE(::kill(pid_t(reader.process().processId()), SIGTERM), 0);
        QVERIFY2(reader.waitForExit(ScreenTimeout), "the reader still runs after SIGTERM");
        QVERIFY2(reader.process().exitCode() == 0, qPrintable(reader.logTail().right(600)));
        // Read once more after the exit, since ending the program must not undo or lose the turn.
        QCOMPARE(page(), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestInstallE2E)
#include "tst_install_e2e.moc"

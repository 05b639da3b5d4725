/*
 * Plants links, a folder or a pipe at the names ConfigFile uses, writes a key through it, and then
 * compares the disk with what stood there before. init() gives each data row fresh "program" and
 * "elsewhere" folders, so the paths in the members hold for one row. The helpers inspect entries
 * with lstat and readlink, because a call that follows links would describe the target and miss a
 * link that had been replaced. A refused write is checked by its message and by unchanged folders,
 * an accepted one by the bytes of the link's target.
 */
#include "base/apperror.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Config");
// It has no Page key, so unchanged bytes prove that the write did not land. [Config] is the last
// section, so a new key is expected at the very end of the file.
const QByteArray Before = "[Config]\nWords=5\n";

QStringList entriesOf(const QString &dir)
{
    // QDir::System is needed here: without it Qt leaves out pipes and links whose target is
    // missing, which are among the obstacles. Sorting by name lets two listings be compared
    // directly.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// The kind of what stands at path, links not followed; 0 when nothing does.
mode_t kindOf(const QString &path)
{
    // The mask drops the permission bits, so a link of mode 0120777 gives 0120000, which is
    // S_IFLNK. A failed lstat gives 0 whatever its cause.
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The text is stored as given and need not name anything that exists. A relative text is resolved
// from the folder of the link, not from the working directory of the test.
[[nodiscard]] bool makeLink(const QString &text, const QString &path)
{
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(path).constData()) == 0;
}

// What the link at path holds, as it was written.
QByteArray linkText(const QString &path)
{
    // readlink writes no terminating zero, so the length it returns has to go into the QByteArray.
    // A failure gives an empty array.
    char text[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size < 0 ? QByteArray() : QByteArray(text, size);
}

// An empty result means that nothing was thrown, so comparing it with the expected message also
// fails when the write wrongly succeeds.
QString failureOf(ConfigFile &config)
{
    try {
        config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("12"));
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Symbolic links and other things at the names of Config.ini and of its lock: a link is never
// followed to make or lock a file elsewhere, and a link to the shared file stays a link.
class TestConfigLinks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt calls init() before each data row; assigning the new folder deletes the one of the
        // row before.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_program = m_dir->filePath(QStringLiteral("program"));
        m_elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(m_program));
        QVERIFY(QDir().mkpath(m_elsewhere));
        m_path = m_program + QStringLiteral("/Config.ini");
        m_lock = m_path + QStringLiteral(".lock");
    }

    void somethingElseInTheLockPlaceStopsTheWrite_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a link to a file not there") << QStringLiteral("link to nothing");
        QTest::newRow("a link to a file") << QStringLiteral("link to file");
        QTest::newRow("a link to a folder") << QStringLiteral("link to folder");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a named pipe") << QStringLiteral("pipe");
    }
    void somethingElseInTheLockPlaceStopsTheWrite()
    {
        QFETCH(QString, obstacle);
        QVERIFY(writeBytes(m_path, Before));
        const QString planted = m_elsewhere + QStringLiteral("/planted");
        if (obstacle == QLatin1String("link to file"))
            QVERIFY(writeBytes(planted, "mine"));
        if (obstacle == QLatin1String("link to folder"))
            QVERIFY(QDir().mkpath(planted));
        // The three link rows plant the same link and differ in what stands at its target:
        // nothing, a file or a folder.
        if (obstacle.startsWith(QLatin1String("link")))
            QVERIFY(makeLink(planted, m_lock));
        else if (obstacle == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(m_lock));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(m_lock).constData(), 0644), 0);
        // Taken after the obstacle is in place and before ConfigFile exists, so both listings
        // describe exactly what the write has to leave alone.
        const mode_t kind = kindOf(m_lock);
        const QStringList programEntries = entriesOf(m_program);
        const QStringList elsewhereEntries = entriesOf(m_elsewhere);

        {
            ConfigFile config(m_path);
            // The start's clearing up passes over it without a word; the write names it.
            prepareConfigFile(config);
            // The message names the lock, not Config.ini, which shows that the write stopped at
            // locking.
            QCOMPARE(failureOf(config), QStringLiteral("Unable to write to ") + m_lock);
        }
        QCOMPARE(readBytes(m_path), Before);
        QCOMPARE(kindOf(m_lock), kind);
        if (obstacle.startsWith(QLatin1String("link")))
            QCOMPARE(linkText(m_lock), QFile::encodeName(planted));
        QCOMPARE(entriesOf(m_program), programEntries);
        // For the link to nothing this list is empty, so a lock file created through the link
        // would show up here as "planted".
        QCOMPARE(entriesOf(m_elsewhere), elsewhereEntries);
        if (obstacle == QLatin1String("link to file"))
            QCOMPARE(readBytes(planted), QByteArray("mine"));
    }

    void aLinkedConfigStaysALink_data()
    {
        QTest::addColumn<QString>("configLink");
        QTest::addColumn<QString>("middleLink");
        QTest::addColumn<bool>("targetExists");
        // Qt runs the _data function before init() makes the row's folder, so the absolute path is
        // not known yet; the test fills in the placeholder.
        const QString absolute = QStringLiteral("<dir>/shared/target.ini");
        // The same text works from "program" and from "middle", as both lie directly below the
        // temporary folder, next to "shared".
        const QString relative = QStringLiteral("../shared/target.ini");
        QTest::newRow("a link") << absolute << QString() << true;
        QTest::newRow("a relative link") << relative << QString() << true;
        QTest::newRow("a chain of two links")
            << QStringLiteral("<dir>/middle/link.ini") << relative << true;
        QTest::newRow("a chain of two relative links")
            << QStringLiteral("../middle/link.ini") << relative << true;
        QTest::newRow("a link to a file not there: the file is made there")
            << relative << QString() << false;
    }
    void aLinkedConfigStaysALink()
    {
        QFETCH(QString, configLink);
        QFETCH(QString, middleLink);
        QFETCH(bool, targetExists);
        const QString shared = m_dir->filePath(QStringLiteral("shared"));
        const QString middle = m_dir->filePath(QStringLiteral("middle"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QDir().mkpath(middle));
        const QString target = shared + QStringLiteral("/target.ini");
        if (targetExists)
            QVERIFY(writeBytes(target, Before));
        configLink.replace(QStringLiteral("<dir>"), m_dir->path());
        QVERIFY(makeLink(configLink, m_path));
        const QString middlePath = middle + QStringLiteral("/link.ini");
        if (!middleLink.isEmpty())
            QVERIFY(makeLink(middleLink, middlePath));

        // The second round, with a new ConfigFile, has to find its way through the link again
        // after the target has been replaced once. The differing pages show that the later value
        // wins.
        for (const QString &page : {QStringLiteral("12"), QStringLiteral("13")}) {
            ConfigFile config(m_path);
            config.WriteValue(Section, QStringLiteral("Page"), page);
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Page"), QString()), page);
        }
        // Had the new file been renamed over the link itself, a regular file would stand here and
        // the target would still have its old content.
        QCOMPARE(kindOf(m_path), mode_t(S_IFLNK));
        QCOMPARE(linkText(m_path), QFile::encodeName(configLink));
        if (!middleLink.isEmpty())
            QCOMPARE(linkText(middlePath), QFile::encodeName(middleLink));
        QCOMPARE(kindOf(target), mode_t(S_IFREG));
        // With a target the result is "[Config]\nWords=5\nPage=13\n", without one
        // "[Config]\nPage=13\n". Page=12 must be gone, as the second write changes the line and
        // adds no other.
        QCOMPARE(readBytes(target),
                 (targetExists ? Before : QByteArray("[Config]\n")) + "Page=13\n");
        // The new files were made and renamed in the target's folder; the lock stayed beside
        // the link and is gone.
        QCOMPARE(entriesOf(shared), QStringList{QStringLiteral("target.ini")});
        QCOMPARE(entriesOf(m_program), QStringList{QStringLiteral("Config.ini")});
        QCOMPARE(entriesOf(middle),
                 middleLink.isEmpty() ? QStringList() : QStringList{QStringLiteral("link.ini")});
    }

    // A link that leads back to itself names no file to replace.
    void aLoopOfLinksRefusesTheWrite()
    {
        // The text is relative to the link's own folder and so names the link itself; following it
        // ends in an error from the system.
        QVERIFY(makeLink(QStringLiteral("Config.ini"), m_path));
        ConfigFile config(m_path);
        // Here the message names Config.ini, not the lock: the lock's place is free and it is the
        // target that cannot be found.
        QCOMPARE(failureOf(config), QStringLiteral("Unable to write to ") + m_path);
        QCOMPARE(kindOf(m_path), mode_t(S_IFLNK));
        // The refused write leaves neither its lock nor a new file beside the link.
        QCOMPARE(entriesOf(m_program), QStringList{QStringLiteral("Config.ini")});
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_elsewhere;
    QString m_path;
    QString m_lock;
};

QTEST_GUILESS_MAIN(TestConfigLinks)
#include "tst_configlinks.moc"

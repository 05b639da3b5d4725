/*
 * Checks how paths given as text are matched to the raw bytes of names on disk, which may be UTF-8
 * or GBK. initTestCase() builds one small tree of folders, files, links and a pipe; later tests
 * share it, so a name added there can change the expected listings. Paths go in as decoded text
 * below m_dir, while expected bytes are built below m_root, the same folder as bytes. Tests that
 * change the working directory put it back before they compare.
 */
#include "base/commandline.h"
#include "base/filesystem.h"
#include "base/nativepath.h"
#include "support/errortext.h"
#include "support/rawnames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// 第一章 and 长篇 in GBK: QFile and QDir cannot make such names, so the tree is made raw.
const QByteArray GbkChapter = QByteArrayLiteral("\xb5\xda\xd2\xbb\xd5\xc2");
const QByteArray GbkNovels = QByteArrayLiteral("\xb3\xa4\xc6\xaa");

} // namespace

class TestNativePath final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path of m_dir as bytes, set in initTestCase(). GBK names can be appended to it
    // unchanged, which a QString path would not allow.
    QByteArray m_root;

private Q_SLOTS:
    // Runs after the last test, wherever it is declared. The files go before their folder, since
    // rmdir() takes only an empty one; the rest of the tree is left to QTemporaryDir.
    void cleanupTestCase()
    {
        // QTemporaryDir cannot reach names that are no UTF-8 to remove them.
        QCOMPARE(::unlink((m_root + '/' + GbkNovels + '/' + GbkChapter + ".txt").constData()), 0);
        QCOMPARE(::unlink((m_root + '/' + GbkNovels + "/plain.txt").constData()), 0);
        QCOMPARE(::rmdir((m_root + '/' + GbkNovels).constData()), 0);
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        QVERIFY(makeRawDirectory(m_root + '/' + GbkNovels));
        QVERIFY(makeRawFile(m_root + '/' + GbkNovels + '/' + GbkChapter + ".txt", "gbk"));
        QVERIFY(makeRawFile(m_root + '/' + GbkNovels + '/' + "plain.txt", "plain"));
        QVERIFY(makeRawDirectory(m_root + "/utf8 小说"));
        QVERIFY(makeRawFile(m_root + "/utf8 小说/第二章.txt", "utf8"));
        // Nothing ever writes to this pipe, so opening it for reading in the usual way would
        // block. Code that did not check the kind first would hang the test.
        QCOMPARE(::mkfifo((m_root + "/utf8 小说/pipe").constData(), 0644), 0);
        QCOMPARE(::symlink("gone", (m_root + "/utf8 小说/broken").constData()), 0);
        // A link's target is taken from the folder the link lies in, hence the step up before the
        // GBK folder.
        QCOMPARE(::symlink("../" + GbkNovels + '/' + GbkChapter + ".txt",
                           (m_root + "/utf8 小说/link.txt").constData()),
                 0);
        // The one file directly in the root. listsDecodedNames() expects no files there, which
        // shows that hidden ones are left out.
        QVERIFY(makeRawFile(m_root + "/.hidden.txt", "hidden"));
        QVERIFY(makeRawFile(m_root + "/utf8 小说/empty.txt", ""));
    }

    void decodesName_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("name");
        QTest::newRow("ASCII stays as it is") << QByteArray("novel.txt") << "novel.txt";
        QTest::newRow("valid UTF-8 is read as UTF-8")
            << QByteArray("第一章.txt") << QStringLiteral("第一章.txt");
        QTest::newRow("bytes that are no UTF-8 are read as GBK")
            << QByteArray(GbkChapter + ".txt") << QStringLiteral("第一章.txt");
        // UTF-8 is tried first and wins whenever the bytes fit it. These four bytes form two valid
        // two-byte sequences, so the GBK reading is not reached.
        QTest::newRow("GBK bytes that happen to be valid UTF-8 are read as UTF-8")
            << QByteArray("\xd0\xa1\xcb\xb5") << QStringLiteral("С˵");
        QTest::newRow("GBK's 0x80 is the euro sign")
            << QByteArray("\x80.txt") << QStringLiteral("€.txt");
    }
    void decodesName()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, name);
        QCOMPARE(decodeFileName(raw), name);
    }

    void findsBytesOnDisk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("a GBK folder and file are found by their decoded names")
            << QStringLiteral("/长篇/第一章.txt")
            << QByteArray('/' + GbkNovels + '/' + GbkChapter + ".txt");
        QTest::newRow("an ASCII file inside a GBK folder")
            << QStringLiteral("/长篇/plain.txt") << QByteArray('/' + GbkNovels + "/plain.txt");
        QTest::newRow("UTF-8 names are their own bytes")
            << QStringLiteral("/utf8 小说/第二章.txt") << QByteArray("/utf8 小说/第二章.txt");
        // The folder resolves to its GBK bytes while the name not found is appended as UTF-8, so
        // one result can mix both encodings.
        QTest::newRow("a missing name keeps its UTF-8 bytes")
            << QStringLiteral("/长篇/第三章.txt") << QByteArray('/' + GbkNovels + "/第三章.txt");
        QTest::newRow("below a missing folder nothing is looked up")
            << QStringLiteral("/没有/第一章.txt") << QByteArray("/没有/第一章.txt");
        QTest::newRow("a trailing separator stays")
            << QStringLiteral("/长篇/") << QByteArray('/' + GbkNovels + '/');
    }
    void findsBytesOnDisk()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, native);
        // Both sides start at the same temporary folder, once as text and once as bytes, so a
        // difference comes from the part below it.
        QCOMPARE(nativePath(m_dir.path() + path), m_root + native);
    }

    void testsKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("existing");
        QTest::newRow("GBK file") << QStringLiteral("/长篇/第一章.txt") << true << false << true
                                  << true;
        QTest::newRow("GBK folder") << QStringLiteral("/长篇") << false << true << false << true;
        QTest::newRow("missing") << QStringLiteral("/长篇/第九章.txt") << false << false << false
                                 << false;
        // isExistingFile() holds for a pipe too, as for other things that exist and are no folder;
        // isRegularFile() asks the narrower question.
        QTest::newRow("a pipe is no regular file")
            << QStringLiteral("/utf8 小说/pipe") << true << false << false << true;
        QTest::newRow("a link to a GBK file is followed")
            << QStringLiteral("/utf8 小说/link.txt") << true << false << true << true;
        // The answers are about a link's target, so a link to nothing does not even exist here,
        // though the folder has an entry for it.
        QTest::newRow("a broken link is nothing")
            << QStringLiteral("/utf8 小说/broken") << false << false << false << false;
    }
    void testsKinds()
    {
        QFETCH(QString, path);
        QFETCH(bool, file);
        QFETCH(bool, directory);
        QFETCH(bool, regular);
        QFETCH(bool, existing);
        QCOMPARE(isExistingFile(m_dir.path() + path), file);
        QCOMPARE(isExistingDirectory(m_dir.path() + path), directory);
        QCOMPARE(isRegularFile(m_dir.path() + path), regular);
        QCOMPARE(isExistingPath(m_dir.path() + path), existing);
    }

    void readsWholeRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        // The optional keeps an empty file, which yields empty content, apart from a path that
        // yields no content at all.
        QTest::addColumn<std::optional<QByteArray>>("content");
        // Rows carry full paths, because the last one lies outside the temporary folder.
        const QString root = m_dir.path();
        QTest::newRow("a GBK file")
            << root + QStringLiteral("/长篇/第一章.txt") << std::optional<QByteArray>("gbk");
        QTest::newRow("through a link")
            << root + QStringLiteral("/utf8 小说/link.txt") << std::optional<QByteArray>("gbk");
        QTest::newRow("an empty file")
            << root + QStringLiteral("/utf8 小说/empty.txt") << std::optional<QByteArray>("");
        QTest::newRow("a folder") << root + QStringLiteral("/长篇") << std::optional<QByteArray>();
        QTest::newRow("a pipe, never opened")
            << root + QStringLiteral("/utf8 小说/pipe") << std::optional<QByteArray>();
        QTest::newRow("missing") << root + QStringLiteral("/长篇/第九章.txt")
                                 << std::optional<QByteArray>();
        // The kernel answers a read of the unmapped first page of memory with an I/O error.
        QTest::newRow("a read that fails")
            << QStringLiteral("/proc/self/mem") << std::optional<QByteArray>();
    }
    // /proc/self/mem counts as a regular file, so its row gets past the check on the kind and
    // tests a failure of the read itself.
    void readsWholeRegularFiles()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<QByteArray>, content);
        QCOMPARE(regularFileContent(path), content);
    }

    void listsEveryKindOfEntry()
    {
        QList<DirectoryEntry> entries =
            directoryEntries(m_dir.path() + QStringLiteral("/utf8 小说"));
        // The system promises no order for a folder's entries, so they are sorted by name before
        // the comparison with a fixed list.
        std::sort(entries.begin(), entries.end(),
                  [](const DirectoryEntry &a, const DirectoryEntry &b) { return a.name < b.name; });
        QStringList listed;
        // An entry becomes its name and two digits, folder then file: "link.txt 01" is a file
        // because the link is followed. A pipe gets 00 here, although isExistingFile() accepts
        // one.
        for (const DirectoryEntry &entry : entries)
            listed.append(
                QStringLiteral("%1 %2%3").arg(entry.name).arg(entry.isDirectory).arg(entry.isFile));
        // A broken link and a pipe are of neither kind.
        QCOMPARE(listed, (QStringList{QStringLiteral("broken 00"), QStringLiteral("empty.txt 01"),
                                      QStringLiteral("link.txt 01"), QStringLiteral("pipe 00"),
                                      QStringLiteral("第二章.txt 01")}));
    }

    void makesPathsAbsolute_data()
    {
        QTest::addColumn<QByteArray>("workingDirectory");
        QTest::addColumn<QString>("path");
        // "@" stands for the temporary folder.
        QTest::addColumn<QString>("absolute");
        QTest::newRow("an absolute path is made clean")
            << QByteArray() << QStringLiteral("/books/./a/../b.txt")
            << QStringLiteral("/books/b.txt");
        QTest::newRow("a trailing separator goes")
            << QByteArray() << QStringLiteral("/books/") << QStringLiteral("/books");
        QTest::newRow("the root stays")
            << QByteArray() << QStringLiteral("/") << QStringLiteral("/");
        // There is no folder sub in the tree: the path is cleaned as text, without asking the
        // disk.
        QTest::newRow("a relative path is taken from the working directory")
            << QByteArray("utf8 小说") << QStringLiteral("sub/../a.txt")
            << QStringLiteral("@/utf8 小说/a.txt");
        QTest::newRow("the empty path is the working directory")
            << QByteArray("utf8 小说") << QString() << QStringLiteral("@/utf8 小说");
        // Qt takes a leading colon for a path into its resources, which would count as absolute
        // already. Here it has to be an ordinary file name.
        QTest::newRow("a leading colon names no resource")
            << QByteArray("utf8 小说") << QStringLiteral(":a.txt")
            << QStringLiteral("@/utf8 小说/:a.txt");
        QTest::newRow("a GBK working directory is read as GBK")
            << GbkNovels << QStringLiteral("第一章.txt") << QStringLiteral("@/长篇/第一章.txt");
    }
    void makesPathsAbsolute()
    {
        QFETCH(QByteArray, workingDirectory);
        QFETCH(QString, path);
        QFETCH(QString, absolute);
        const QByteArray before = QFile::encodeName(QDir::currentPath());
        // An empty directory name means staying where the process is. The change goes through raw
        // bytes, since one of the folders has a GBK name.
        QVERIFY(workingDirectory.isEmpty() ||
                ::chdir((m_root + '/' + workingDirectory).constData()) == 0);
        const QString made = absolutePath(path);
        // Goes back before the comparison, because a failed QCOMPARE returns at once and would
        // leave later tests in this folder.
        QCOMPARE(::chdir(before.constData()), 0);
        QCOMPARE(made, absolute.replace(QLatin1Char('@'), m_dir.path()));
    }

    void keepsThePathRelativeWithoutAWorkingDirectory()
    {
        const QByteArray before = QFile::encodeName(QDir::currentPath());
        const QByteArray gone = m_root + "/gone";
        QVERIFY(makeRawDirectory(gone));
        // A process may stand in a folder that is then removed, after which the system can no
        // longer name its working directory. absolutePath() has no base left and returns the
        // relative path, merely cleaned: a/../b.txt becomes b.txt.
        QCOMPARE(::chdir(gone.constData()), 0);
        QCOMPARE(::rmdir(gone.constData()), 0);
        const QString made = absolutePath(QStringLiteral("a/../b.txt"));
        QCOMPARE(::chdir(before.constData()), 0);
        QCOMPARE(made, QStringLiteral("b.txt"));
    }

    void existingFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeRawFile(QFile::encodeName(dir.filePath("text.txt")), "text"));
        QVERIFY(makeRawFile(QFile::encodeName(dir.filePath("empty.txt")), QByteArray()));
        QVERIFY(isExistingFile(dir.filePath("text.txt")));
        QVERIFY(isExistingFile(dir.filePath("empty.txt")));
        // The empty path names nothing, and a folder exists but is no file.
        QVERIFY(!isExistingFile(QString()));
        QVERIFY(!isExistingFile(dir.path()));
    }

    void listsDecodedNames()
    {
        // The names come back decoded and sorted, without . and .. among them. The folder "gone"
        // of an earlier test must have been removed for this list to hold.
        QCOMPARE(entryNames(m_dir.path(), QDir::Dirs),
                 QStringList({QStringLiteral("utf8 小说"), QStringLiteral("长篇")}));
        // The pattern is in capitals and the names are not, so the filter must ignore case.
        QCOMPARE(entryNames(m_dir.path() + QStringLiteral("/长篇"), QDir::Files,
                            {QStringLiteral("*.TXT")}),
                 QStringList({QStringLiteral("plain.txt"), QStringLiteral("第一章.txt")}));
        QCOMPARE(entryNames(m_dir.path(), QDir::Files), QStringList());
    }

    void takesTheFirstArgumentAsAFullPath_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("no argument names no file") << QByteArrayList{"kavrintxt"} << QString();
        QTest::newRow("an absolute path stays")
            << QByteArrayList{"kavrintxt", "/books/a.txt"} << QStringLiteral("/books/a.txt");
        QTest::newRow("a relative path is taken from the working directory")
            << QByteArrayList{"kavrintxt", "sub/../a.txt"} << QStringLiteral("@/a.txt");
        QTest::newRow("only the first argument counts")
            << QByteArrayList{"kavrintxt", "/a.txt", "/b.txt"} << QStringLiteral("/a.txt");
        // Taken whole, these bytes are no UTF-8 because of the file's name, and reading them whole
        // as GBK would garble the folder. Split at the slashes, the folder is read as UTF-8 and
        // the file as GBK.
        QTest::newRow("GBK bytes are read as GBK, each component on its own")
            << QByteArrayList{"kavrintxt", "/utf8 小说/" + GbkChapter + ".txt"}
            << QStringLiteral("/utf8 小说/第一章.txt");
    }
    void takesTheFirstArgumentAsAFullPath()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, file);
        std::vector<const char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(argument.constData());
        file.replace(QLatin1Char('@'), QDir::currentPath());
        QCOMPARE(parseCommandLine(int(argv.size()), argv.data()).book, file);
    }

    void refusesWhatCannotBeRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal");
        // An empty refusal marks a file that can be read, for which nothing may be thrown.
        QTest::newRow("a GBK-named file can be read")
            << QStringLiteral("/长篇/第一章.txt") << QString();
        QTest::newRow("a missing file")
            << QStringLiteral("/长篇/第九章.txt") << QStringLiteral("找不到文件");
        QTest::newRow("a folder") << QStringLiteral("/长篇") << QStringLiteral("这是文件夹");
        // plain.txt is a file, so nothing can lie below it; the refusal is the one for a missing
        // file.
        QTest::newRow("a file standing where a folder must be")
            << QStringLiteral("/长篇/plain.txt/x.txt") << QStringLiteral("找不到文件");
    }
    void refusesWhatCannotBeRead()
    {
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        const QString full = m_dir.path() + path;
        // Turns an exception into its text, or into NothingThrown. A refusal must begin with the
        // reason and end with the full path, so what stands between them is left open.
        const QString error = errorText([&] { requireReadableFile(full); });
        if (refusal.isEmpty())
            QCOMPARE(error, NothingThrown);
        else
            QVERIFY2(error.startsWith(refusal) && error.endsWith(full), qPrintable(error));
    }

    void entersGbkFolder()
    {
        // The folder comes back as the decoded text that went in, although its name on disk is in
        // GBK bytes.
        const QString folder = m_dir.path() + QStringLiteral("/长篇");
        QCOMPARE(enterableDirectory(folder), folder);
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"

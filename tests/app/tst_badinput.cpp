/*
 * Gives the reader broken, missing, blocking or huge input and checks the window, its session, the
 * error boxes and what Config.ini keeps. Cases about a text file use ReaderFixture: they write the
 * files, start the window, open the bad path and, where prepare stored a good file, end with
 * checkGoesOn. Cases about Config.ini or its folder build a Form1 over their own temporary
 * directory, through checkReadsAndRecords or checkRefusesEveryWrite, which share showThenOpen. The
 * ErrorBoxWatcher is made before the window, so boxes raised during its start count as well.
 */
#include "pages/referencetext.h"
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/filebytes.h"
#include "support/testmain.h"
#include "widgets/errorbox.h"
#include "widgets/maskedfilelist.h"

#include <QLabel>
#include <QLocalServer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Title = QStringLiteral("KavrinTXT小说阅读器");
const QString Vendor = QStringLiteral("http://127.0.0.1:9");
// Must equal Words in StoredConfig, since the expected pages are cut with this number.
constexpr qint32 Words = 40;

// What every case finds stored and must find again: keys of the section and a foreign one.
const QByteArray StoredConfig = "[Other]\nkeep=1\n[Config]\nWords=40\nColor=#123456\n"
                                "Width=480px\nFileList=False\n";
// 28 characters with the line end, so it fits on one page even at 40 a page.
const QByteArray GoodText = "A good text to go on with.\r\n";

// The same seed gives the same bytes on every run. The upper bound is exclusive, so values run
// from low to 255; a low of 1 keeps NUL out.
QByteArray randomBytes(quint32 seed, qsizetype size, uint low)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(low, 256u));
    return bytes;
}

QString statusOf(const Form1 &window)
{
    return window.findChild<QLabel *>(QStringLiteral("lPage"))->text();
}

// The text expected in the lPage label, which statusOf reads.
QString status(qint32 page, qint32 pageCount)
{
    return QStringLiteral("当前是第 %1 页（共%2页）").arg(page).arg(pageCount);
}

// Runs a reader operation as Qt calls it, so that a failure ends in the error box.
template <typename Operation> void asFromQt(Operation &&operation)
{
    guarded(std::forward<Operation>(operation));
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so the difference of two
// readings also shows memory that was taken and given back in between.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A novel of numbered lines, 8 digits and 59 GBK characters with CR LF: 128 bytes and 69
// UTF-16 units a line, so every page can be worked out from its offset.
class NumberedNovel final
{
public:
    static constexpr qsizetype LineBytes = 128;
    static constexpr qint64 LineUnits = 69;

    NumberedNovel()
    {
        // The pool has 24 characters, so 59 are two rounds and 11 more. Each takes two bytes in
        // GBK: 8 + 118 + 2 bytes make LineBytes, 8 + 59 + 2 units make LineUnits.
        const QString pool = QStringLiteral("第一章夜雨江湖中文小说阅读器山高水长风起云涌天下");
        for (int index = 0; index < 59; ++index)
            m_characters += pool[index % pool.size()];
        m_bytes = QStringEncoder("GBK").encode(m_characters);
    }

    QByteArray line(qint64 number) const
    {
        return QByteArray::number(number).rightJustified(8, '0') + m_bytes + "\r\n";
    }

    QString lineText(qint64 number) const
    {
        return QString::number(number).rightJustified(8, QLatin1Char('0')) + m_characters +
               QStringLiteral("\r\n");
    }

    QString units(qint64 from, qint64 count) const
    {
        QString text;
        for (qint64 number = from / LineUnits; text.size() < (from % LineUnits) + count; ++number)
            text += lineText(number);
        return text.mid(from % LineUnits, count);
    }

    bool write(const QString &path, qint64 lines) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray block;
        for (qint64 number = 0; number < lines; ++number) {
            block += line(number);
            // Writes in blocks of about 1 MiB, so that the test itself does not hold the file in
            // memory; the second condition writes out the shorter last block.
            if (block.size() >= (1 << 20) || number + 1 == lines) {
                if (file.write(block) != block.size())
                    return false;
                block.clear();
            }
        }
        return true;
    }

private:
    QString m_characters;
    QByteArray m_bytes;
};

} // namespace

// Qt Test runs each private slot as a case and takes the rows from the slot of the same name
// ending in _data. The static helpers are no slots, so they are not run by themselves.
class TestBadInput final : public QObject
{
    Q_OBJECT

private:
    static MaskedFileList *fileList(Form1 &window)
    {
        return window.findChild<MaskedFileList *>(QStringLiteral("FileListBox1"));
    }

    // The user's way to a file: a double-click on its row in the sidebar's file list.
    static void doubleClickFile(Form1 &window, const QString &name)
    {
        MaskedFileList *list = fileList(window);
        int row = 0;
        while (row < list->count() && list->item(row)->text().trimmed() != name)
            ++row;
        // If no row matches, row equals count and this fails. As in the other helpers, a failed
        // check returns from the helper alone: the case is marked failed but its next lines still
        // run.
        QVERIFY2(row < list->count(), qPrintable(name));
        list->setCurrentRow(row);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(row)).center());
    }

    // Config.ini with stored values, a foreign section, and the sidebar in the books folder.
    static void prepare(ReaderFixture &reader)
    {
        // Path lands in [Config] because StoredConfig ends inside that section. The books folder
        // is not made here; the case makes it by writing a file into it or with mkpath.
        QVERIFY(reader.writeFile(
            QStringLiteral("Config.ini"),
            StoredConfig + "Path=" + reader.path(QStringLiteral("books")).toUtf8() + '\n'));
        QVERIFY(reader.writeFile(QStringLiteral("good.txt"), GoodText));
    }

    // Called after the reader has written File into the same section, so it shows that such a
    // write leaves the neighbouring keys and the foreign section as they were.
    static void checkStoredConfigKept(const ReaderFixture &reader)
    {
        QCOMPARE(reader.config(ConfigKeys::Words), QStringLiteral("40"));
        QCOMPARE(reader.config(ConfigKeys::Color), QStringLiteral("#123456"));
        QCOMPARE(reader.config(ConfigKeys::Width), QStringLiteral("480px"));
        QCOMPARE(reader.config(ConfigKeys::Path), reader.path(QStringLiteral("books")));
        QCOMPARE(ConfigFile(reader.path(QStringLiteral("Config.ini")))
                     .ReadValue(QStringLiteral("Other"), QStringLiteral("keep"), QString()),
                 QStringLiteral("1"));
    }

    // After any bad input the reader still opens and shows a good file.
    static void checkGoesOn(ReaderFixture &reader)
    {
        const QString good = reader.path(QStringLiteral("good.txt"));
        asFromQt([&] { reader.window().ShowPage(good, 1); });
        QCOMPARE(reader.title(), good);
        QCOMPARE(reader.config(ConfigKeys::File), good);
        const QString text = QString::fromLatin1(GoodText);
        QCOMPARE(reader.waitForPage(text), ReaderFixture::shownForm(text));
    }

    // Shows a reader window over an application directory that a case made, then the good
    // text in it; each step raises the error boxes expected.
    static void showThenOpen(Form1 &window, ErrorBoxWatcher &boxes, const QString &good,
                             const QStringList &expected)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isVisible());
        // The caller made the watcher before the window, so this includes boxes from the
        // constructor as well as from showing.
        QCOMPARE(boxes.texts(), expected);
        // Cleared so that the next comparison counts just the boxes of ShowPage.
        boxes.clear();
        asFromQt([&] { window.ShowPage(good, 1); });
        QCOMPARE(boxes.texts(), expected);
    }

    // Starts a reader over the folder, where the case wrote Config.ini: it shows a good text
    // beside it without an error box and records it; then check reads the window.
    template <typename Check>
    static void checkReadsAndRecords(const QTemporaryDir &dir, Check &&check)
    {
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        QVERIFY(writeBytes(good, GoodText));
        ErrorBoxWatcher boxes;
        Form1 window(dir.path() + QLatin1Char('/'), Vendor);
        showThenOpen(window, boxes, good, {});
        QCOMPARE(window.windowTitle(), good);
        // Read through a new ConfigFile, so the value comes from the disk and not from the
        // window's state.
        QCOMPARE(ConfigFile(dir.filePath(QStringLiteral("Config.ini")))
                     .ReadValue(ConfigSection, ConfigKeys::File.name, QString()),
                 good);
        // Runs last, so a check that reads Config.ini finds it with the new entries already
        // written.
        check(window, good);
    }

    // Where Config.ini cannot be written the reader still starts and turns to a good text in
    // the folder, telling of each refused write, and shows no book.
    static void checkRefusesEveryWrite(const QTemporaryDir &dir, const QString &appDir)
    {
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        QVERIFY(writeBytes(good, GoodText));
        const QString config = appDir + QStringLiteral("Config.ini");
        // One message, expected twice by showThenOpen: once for starting the window and once for
        // opening the good text.
        const QStringList refused{QStringLiteral("Unable to write to ") + config +
                                  QLatin1Char('.')};
        ErrorBoxWatcher boxes;
        Form1 window(appDir, Vendor);
        showThenOpen(window, boxes, good, refused);
        // The refused write keeps the book from being taken up, so the title and the current file
        // stay empty although the text itself could be read.
        QCOMPARE(window.windowTitle(), QString());
        QCOMPARE(window.session().state().CurrentFile, QString());
    }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(Title); }

    void aTextFileOfAnyBytesIsShownAsItDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the bytes hold NULs, at which the constructor would
        // otherwise stop. The first NUL follows 8 bytes, so those are the whole text.
        QTest::newRow("a binary file shows what precedes its first NUL")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0", 20);
        // 300 bytes without a NUL decode to more than 40 characters, so this row also goes through
        // the second page.
        QTest::newRow("a binary file without NUL shows pairs and U+FFFD") << randomBytes(7, 300, 1);
        // The literal is split because a hex escape takes in every hex digit that follows:
        // unsplit, the letter a would become part of the escape before it. The UTF-16 row is split
        // for the same reason.
        QTest::newRow("invalid GBK bytes become U+FFFD")
            << QByteArray("\x81\x20"
                          "a\xFF\xFE\x7F\x80\xA1\x0A\xFE");
        QTest::newRow("a lone lead byte at the end becomes U+FFFD") << QByteArray("end\xC4");
        QTest::newRow("NUL bytes end the text") << QByteArray("before\0after\0\0", 14);
        QTest::newRow("UTF-16 with a byte-order mark reads as UTF-16") << QByteArray("\xFF\xFE"
                                                                                     "a\0b\0",
                                                                                     6);
        QTest::newRow("an empty file has one empty page") << QByteArray();
    }

    void aTextFileOfAnyBytesIsShownAsItDecodes()
    {
        QFETCH(QByteArray, bytes);
        ReaderFixture reader;
        prepare(reader);
        QVERIFY(reader.writeFile(QStringLiteral("books/bad.txt"), bytes));
        const QString bad = reader.path(QStringLiteral("books/bad.txt"));
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();

        doubleClickFile(window, QStringLiteral("bad.txt"));
        // The expected text and pages come from referenceText and referencePage, not from the
        // session being tested.
        const QString text = referenceText(bytes);
        const ReferencePage first = referencePage(text, 1, Words);
        QCOMPARE(reader.title(), bad);
        QCOMPARE(window.session().state().PageCount, first.pageCount);
        QCOMPARE(statusOf(window), status(1, first.pageCount));
        QCOMPARE(reader.waitForPage(first.text), ReaderFixture::shownForm(first.text));
        if (first.pageCount > 1) {
            asFromQt([&] { window.bNextClick(); });
            const QString second = referencePage(text, 2, Words).text;
            QCOMPARE(reader.waitForPage(second), ReaderFixture::shownForm(second));
        }
        QCOMPARE(reader.config(ConfigKeys::File), bad);
        checkStoredConfigKept(reader);
        checkGoesOn(reader);
        QCOMPARE(boxes.texts(), QStringList());
    }

    void aPathWithNoTextToReadChangesOnlyThePosition_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("a directory is no file: no error") << "directory" << QString();
        QTest::newRow("a file removed after listing is no file: no error")
            << "removed" << QString();
        QTest::newRow("a dangling symbolic link is no file: no error") << "link" << QString();
        // The path takes the place of %1 in the case, since the temporary directory does not exist
        // yet when the rows are made. The reason is the system's text for ENXIO, which open gives
        // for a socket on Linux.
        QTest::newRow("a socket cannot be opened: its error")
            << "socket" << QStringLiteral("Cannot open file \"%1\". No such device or address.");
    }

    void aPathWithNoTextToReadChangesOnlyThePosition()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        ReaderFixture reader;
        prepare(reader);
        // 100 characters at 40 a page make pages of 40, 40 and 20. The case turns to page 2 before
        // the bad path, so the page 1 recorded afterwards can be told from the page still shown.
        QVERIFY(reader.writeFile(QStringLiteral("books/shown.txt"), QByteArray(100, 's')));
        QVERIFY(reader.writeFile(QStringLiteral("books/gone.txt"), "gone"));
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();
        doubleClickFile(window, QStringLiteral("shown.txt"));
        asFromQt([&] { window.bNextClick(); });
        const QString shown = reader.waitForPage(QString(40, u's'));
        const QString title = reader.title();
        const QString statusBefore = statusOf(window);

        QString bad = reader.path(QStringLiteral("books/bad.txt"));
        // Declared outside the branch so that the server, and with it the socket file, lasts to
        // the end of the case.
        QLocalServer socket;
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(bad));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(reader.path(QStringLiteral("nowhere.txt")), bad));
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(socket.listen(bad));
        }
        if (kind == QLatin1String("removed")) {
            bad = reader.path(QStringLiteral("books/gone.txt"));
            // The list is read while the file still exists, so its row is there to double-click
            // after the file has been removed.
            fileList(window)->reread();
            QVERIFY(QFile::remove(bad));
            doubleClickFile(window, QStringLiteral("gone.txt"));
            // The session's page number goes to 1 while the view still shows page 2 of shown.txt,
            // as the checks below confirm.
            QCOMPARE(window.session().state().CurrentPage, 1);
        } else {
            asFromQt([&] { window.ShowPage(bad, 1); });
        }

        QCOMPARE(boxes.texts(), error.isEmpty() ? QStringList() : QStringList{error.arg(bad)});
        QCOMPARE(reader.config(ConfigKeys::File), bad);
        QCOMPARE(reader.config(ConfigKeys::Page), QStringLiteral("1"));
        // Config.ini names the bad path by now, but the session, title, status and page still
        // belong to the last text that could be read.
        QCOMPARE(window.session().state().CurrentFile,
                 reader.path(QStringLiteral("books/shown.txt")));
        QCOMPARE(window.session().state().PageCount, 3);
        QCOMPARE(reader.title(), title);
        QCOMPARE(statusOf(window), statusBefore);
        QCOMPARE(reader.shownPage(), shown);
        checkStoredConfigKept(reader);
        boxes.clear();
        checkGoesOn(reader);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A named pipe stands in a folder like a file, but opening it for reading waits until
    // some other program opens it for writing; the reader must not wait for that.
    void aNamedPipeDoesNotHoldUpTheReader()
    {
        ReaderFixture reader;
        prepare(reader);
        const QString pipe = reader.path(QStringLiteral("books/pipe.txt"));
        QVERIFY(QDir().mkpath(reader.path(QStringLiteral("books"))));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();

        // Should the open wait, a writer comes after a while and lets it go on.
        std::atomic<bool> returned = false;
        std::atomic<bool> released = false;
        // Keeps a failing run from hanging. It gives ShowPage about 3 seconds (300 ticks of 10 ms)
        // to return, and after that tries to open the pipe for writing until it succeeds or
        // ShowPage returns.
        std::thread writer([&] {
            for (int tick = 0; tick < 300 && !returned; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!returned) {
                // With O_NONBLOCK this open fails as long as nobody has the pipe open for reading.
                // Success therefore means that the reader is at the pipe; the writer's arrival
                // lets its open go on, and closing at once gives it an end of file.
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    released = true;
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        asFromQt([&] { window.ShowPage(pipe, 1); });
        // Set before join, or the writer might loop for ever. No check that could return stands
        // between the thread's start and join, because destroying a thread not yet joined
        // terminates the program.
        returned = true;
        writer.join();
        QVERIFY2(!released, "the open waited for a writer to come");
        QCOMPARE(reader.config(ConfigKeys::File), pipe);
        QCOMPARE(reader.title(), pipe);
        // A pipe without data counts as an empty text, which has one page.
        QCOMPARE(statusOf(window), status(1, 1));
        QCOMPARE(boxes.texts(), QStringList());
        checkGoesOn(reader);
    }

    void aConfigOfGarbageReadsAsDefaultsAndKeepsItsBytes()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("Config.ini"));
        // 64 KiB from a fixed seed, NUL included, since low is 0.
        const QByteArray garbage = randomBytes(11, 64 * 1024, 0);
        QVERIFY(writeBytes(config, garbage));
        checkReadsAndRecords(dir, [&](const Form1 &window, const QString &) {
            QCOMPARE(window.session().state().WordsPerPage, 6000);
            QCOMPARE(window.renderSettings().PageWidth, QStringLiteral("600px"));
            // The file must still begin with the garbage byte for byte; what the reader records
            // may just follow it.
            QVERIFY(readBytes(config).startsWith(garbage));
        });
    }

    void aConfigOf40MegabytesIsReadAndEditedInPlace()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("Config.ini"));
        QByteArray large;
        // The shift binds tighter than the comparison, so lines are added until the size reaches
        // 40 MiB.
        for (int line = 0; large.size() < 40 << 20; ++line)
            large += "Line" + QByteArray::number(line) + '=' + QByteArray(60, 'v') + '\n';
        QVERIFY(writeBytes(config, "[Big]\n" + large + "[Config]\nWords=40\nLine-Height=" +
                                       QByteArray(5000, 'h') + "\n[After]\nkeep=1\n"));
        checkReadsAndRecords(dir, [&](const Form1 &window, const QString &good) {
            QCOMPARE(window.session().state().WordsPerPage, Words);
            // The stored value has 5000 characters; the reader takes the first 2047 of them.
            QCOMPARE(window.renderSettings().LineHeight, QString(2047, u'h'));
            const QByteArray content = readBytes(config);
            // The edits fall into the section after the big one, so everything up to and including
            // the Words line must be unchanged.
            QVERIFY(content.startsWith("[Big]\n" + large + "[Config]\nWords=40\n"));
            // The book shown is listed in a section of its own, added after every other one.
            QVERIFY(content.contains("\n[After]\nkeep=1\n[Books]\nFile1=" + good.toUtf8() + '\n'));
        });
    }

    void aConfigThatIsADirectoryRefusesEveryWrite()
    {
        QTemporaryDir dir;
        // Something inside the directory lets the last check see that neither it nor its content
        // was removed to make room for a file.
        const QString inside = dir.filePath(QStringLiteral("Config.ini/inside"));
        QVERIFY(QDir().mkpath(inside));
        checkRefusesEveryWrite(dir, dir.path() + QLatin1Char('/'));
        QVERIFY(QFileInfo(inside).isDir());
    }

    void anApplicationDirectoryThatIsAFileRefusesEveryWrite()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("reader"));
        const QByteArray stored = "a file where the folder should be";
        QVERIFY(writeBytes(folder, stored));
        // Config.ini would lie below a regular file, so its path cannot be opened or created; the
        // file itself must keep its bytes.
        checkRefusesEveryWrite(dir, folder + QLatin1Char('/'));
        QCOMPARE(readBytes(folder), stored);
    }

    void anApplicationDirectoryWithANameTooLongRefusesEveryWrite()
    {
        QTemporaryDir dir;
        // A name of 300 characters is over the 255 bytes that common Linux file systems allow, so
        // the folder can neither exist nor be made.
        checkRefusesEveryWrite(dir, dir.filePath(QString(300, u'd')) + QLatin1Char('/'));
    }

    // 300 MB of text, made in a moment: it opens, counts and pages while the reader's memory
    // grows by far less than the file.
    void aFileOf300MegabytesOpensAndPagesInLittleMemory()
    {
        ReaderFixture reader;
        QVERIFY(reader.writeFile(QStringLiteral("Config.ini"), "[Config]\nWords=6000\n"));
        const NumberedNovel novel;
        // Everything below is worked out from the fixed line length, so the encoder's result is
        // checked first.
        QCOMPARE(novel.line(0).size(), NumberedNovel::LineBytes);
        const qint64 lines = (qint64(300) << 20) / NumberedNovel::LineBytes;
        const qint64 length = lines * NumberedNovel::LineUnits;
        // 2,457,600 lines of 69 units are 169,574,400 units: 28,262 full pages and a last one of
        // 2,400 units, which the added 1 counts.
        const qint32 pageCount = qint32(length / 6000 + 1);
        const QString path = reader.path(QStringLiteral("large.txt"));
        QVERIFY(novel.write(path, lines));
        QCOMPARE(QFileInfo(path).size(), qint64(300) << 20);
        ErrorBoxWatcher boxes;
        Form1 &window = reader.start();
        // Taken once the window is up, so the cost of starting it is left out.
        const qint64 before = peakResidentKiB();

        // The page's text worked out from its number alone; qMin cuts the last page at the end of
        // the novel.
        const auto page = [&](qint32 number) {
            return novel.units((qint64(number) - 1) * 6000,
                               qMin<qint64>(6000, length - (qint64(number) - 1) * 6000));
        };
        asFromQt([&] { window.ShowPage(path, 1); });
        QCOMPARE(window.session().state().PageCount, pageCount);
        QCOMPARE(reader.waitForPage(page(1)), ReaderFixture::shownForm(page(1)));
        // A page in the middle and the last one can be reached just by jumping far into the file,
        // where a wrong offset would show in the line numbers.
        for (const qint32 number : {pageCount / 2, pageCount}) {
            asFromQt([&] { window.ShowPage(path, number); });
            QCOMPARE(statusOf(window), status(number, pageCount));
            QCOMPARE(reader.waitForPage(page(number)), ReaderFixture::shownForm(page(number)));
        }
        QCOMPARE(boxes.texts(), QStringList());
        const qint64 grownKiB = peakResidentKiB() - before;
        qInfo("peak resident memory grew by %lld KiB", grownKiB);
        // 64 MiB is about a fifth of the file, so holding the whole file in memory, even for a
        // moment, would fail here.
        QVERIFY2(grownKiB < 64 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grownKiB)));
    }
};

KAVRIN_TEST_MAIN(TestBadInput)

#include "tst_badinput.moc"

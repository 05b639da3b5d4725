/*
 * Drives the recent-books list through short text steps and compares what is listed afterwards,
 * newest first. runStep turns a step into recordPosition or forgetRecentBook, and listed turns the
 * stored list back into the same "name:page" form, so steps and expectations can be read side by
 * side. Other tests write Config.ini by hand, to check which entries are skipped, which bytes a
 * recorded position changes, and that a refused name leaves the file as it was.
 */
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/recentbooks.h"
#include "support/errortext.h"
#include "support/filebytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "name:page" shows a found book, "?name:page" one that is not found, "-name" forgets it.
void runStep(ConfigFile &config, const QString &step)
{
    // Only a leading minus means forget; the one in "/b:-3" belongs to the page.
    if (step.startsWith(u'-')) {
        forgetRecentBook(config, step.mid(1));
        return;
    }
    const bool found = !step.startsWith(u'?');
    const QString book = found ? step : step.mid(1);
    // Split at the last colon, so the rest of the name is kept as it is: "/a=b;[c]:4" gives
    // "/a=b;[c]" and page 4.
    const qsizetype colon = book.lastIndexOf(u':');
    recordPosition(config, book.left(colon), book.mid(colon + 1).toInt(), found);
}

// Uses the same form as a step for a found book, so a step's text can serve as the expected entry.
QStringList listed(const ConfigFile &config)
{
    QStringList books;
    for (const RecentBook &book : readRecentBooks(config.snapshot()))
        books << book.file + u':' + QString::number(book.page);
    return books;
}

} // namespace

class TestRecentBooks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
    }

    void theListAfterSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("books");
        QTest::newRow("the most recent first")
            << QStringList{"/a:1", "/b:2", "/c:3"} << QStringList{"/c:3", "/b:2", "/a:1"};
        QTest::newRow("a book shown again moves to the front with its new page")
            << QStringList{"/a:1", "/b:2", "/a:7"} << QStringList{"/a:7", "/b:2"};
        QTest::newRow("a page turn updates the page in place")
            << QStringList{"/a:1", "/a:2", "/a:3"} << QStringList{"/a:3"};
        QTest::newRow("a book that is not found is not listed")
            << QStringList{"/a:1", "?/gone:1"} << QStringList{"/a:1"};
        QTest::newRow("a forgotten book is dropped, the others keep their order")
            << QStringList{"/a:1", "/b:2", "/c:3", "-/b"} << QStringList{"/c:3", "/a:1"};
        QTest::newRow("forgetting a book that is not listed changes nothing")
            << QStringList{"/a:1", "-/x"} << QStringList{"/a:1"};
        QTest::newRow("pages as passed, zero and negative included")
            << QStringList{"/a:0", "/b:-3"} << QStringList{"/b:-3", "/a:0"};
        QStringList twelve;
        QStringList lastTen;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("/book%1:%1").arg(i);
        // Runs from 12 down to 3, which is ten books with the newest first; /book1 and /book2 are
        // the ones pushed out.
        for (int i = 12; i > 2; --i)
            lastTen << QStringLiteral("/book%1:%1").arg(i);
        QTest::newRow("ten books at most, the oldest go") << twelve << lastTen;
        // The names hold blanks at either end, quotes, and characters with a meaning of their own
        // in such a file, and must come back unchanged.
        QTest::newRow("names Config.ini must quote read back")
            << QStringList{" /lead blank:1", "/trail blank :2", "\"/quoted\":3", "/a=b;[c]:4",
                           "/书/第一章.txt:5"}
            << QStringList{"/书/第一章.txt:5", "/a=b;[c]:4", "\"/quoted\":3", "/trail blank :2",
                           " /lead blank:1"};
    }
    void theListAfterSteps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, books);
        for (const QString &step : std::as_const(steps)) {
            // A new ConfigFile for each step means the list has to survive in the file between
            // steps, not just in one object.
            ConfigFile config(m_path);
            runStep(config, step);
        }
        QCOMPARE(listed(ConfigFile(m_path)), books);
    }

    // Another program's list, hand-edited: entries that do not read as a book are passed over.
    void entriesThatDoNotReadAreSkipped()
    {
        // Page1 is no number and File4 is empty, so both entries go. /b stands twice and the first
        // one wins, with page 2. $10 is hexadecimal, so /c has page 16.
        QVERIFY(writeBytes(m_path, "[Recent]\nFile1=/a\nPage1=x\nFile2=/b\nPage2=2\nFile3=/b\n"
                                   "Page3=3\nFile4=\nPage4=4\nFile5=/c\nPage5=$10\n"));
        QCOMPARE(listed(ConfigFile(m_path)), (QStringList{"/b:2", "/c:16"}));
    }

    // The position and the list are one replace that touches no other line of the file.
    void thePositionAndTheListShareOneWrite()
    {
        // File and Page are present but empty, so they must be filled where they stand. The
        // [Recent] section does not exist yet and is expected at the end, after [Other].
        const QByteArray config = "[Config]\nWords=6000\nWidth=500px\nFileList=True\nPath=\n"
                                  "File=\nPage=\n";
        QVERIFY(writeBytes(m_path, config + "[Other]\nx=1\n"));
        {
            ConfigFile file(m_path);
            recordPosition(file, QStringLiteral("/books/a.txt"), 12, true);
        }
        QCOMPARE(readBytes(m_path),
                 QByteArray("[Config]\nWords=6000\nWidth=500px\nFileList=True\nPath=\n"
                            "File=/books/a.txt\nPage=12\n[Other]\nx=1\n[Recent]\n"
                            "File1=/books/a.txt\nPage1=12\n"));
    }

    void aNameConfigIniCannotHoldIsRefusedBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a line feed") << QStringLiteral("/books/a\nb.txt");
        QTest::newRow("a carriage return") << QStringLiteral("/books/a\rb.txt");
        // 0xD800 is the first half of a surrogate pair; without its second half it has no valid
        // UTF-8 form.
        QTest::newRow("a lone surrogate") << QStringLiteral("/books/") + QChar(0xD800);
    }
    void aNameConfigIniCannotHoldIsRefusedBeforeAnyWrite()
    {
        QFETCH(QString, file);
        const QByteArray before = "[Config]\nFile=/old.txt\nPage=3\n";
        QVERIFY(writeBytes(m_path, before));
        // The message must end with the name exactly as passed, line break or lone surrogate
        // included.
        QCOMPARE(errorText([&] {
                     ConfigFile config(m_path);
                     recordPosition(config, file, 1, true);
                 }),
                 QStringLiteral("无法记录文件名：") + file);
        // Neither the position nor a [Recent] section may have been written by the time the name
        // is refused.
        QCOMPARE(readBytes(m_path), before);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestRecentBooks)
#include "tst_recentbooks.moc"

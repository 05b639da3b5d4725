/*
 * Drives the book records through a real Config.ini in a temporary folder and checks both what
 * reads back and the bytes on disk. The tables write their cases as short step strings, which
 * runStep turns into calls that change the file, and recordsIn flattens the resulting records into
 * strings that compare in one go. Qt Test calls init before each test function and each table row,
 * so no case sees another's file. Several tests open a second ConfigFile on the same path, so that
 * what they compare has been through the file.
 */
#include "settings/bookrecords.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "support/errortext.h"
#include "support/filebytes.h"
#include "support/watchedsyncs.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "/a:3" shows a found book at page 3, "?/a:3" one that is not found, "@/a:40" keeps its place
// at 40, "=/a:Big5:s2t" its reading, "-/a" forgets it.
void runStep(ConfigFile &config, const QString &step)
{
    // The marker is cut off here for the four marked kinds. An unmarked step is read from the
    // whole string instead, so its path must not begin with one of the markers; a leading blank or
    // quote is kept as part of the name.
    const QString rest = step.mid(1);
    // Empty parts are kept, which the reading steps rely on: "=/a::" gives "/a" and two empty
    // strings, so fields[2] exists even when both choices are taken back.
    const QStringList fields = rest.split(u':');
    switch (step.front().unicode()) {
    case '-':
        forgetBook(config, rest);
        return;
    case '@':
        recordPlace(config, fields[0], fields[1].toLongLong());
        return;
    case '=':
        recordReading(config, fields[0], fields[1], fields[2]);
        return;
    case '?':
        recordPosition(config, fields[0], fields[1].toInt(), false);
        return;
    default: {
        // Splitting at the last colon leaves everything before it to the path: "/b:-3" is the book
        // "/b" at page -3.
        const qsizetype colon = step.lastIndexOf(u':');
        recordPosition(config, step.left(colon), step.mid(colon + 1).toInt(), true);
    }
    }
}

// Tests whether a value is there, not whether it is zero: page 0 gives "0" and a missing page
// gives an empty field, so "/a:0:::" and "/a::::" stay apart.
QString optionalText(const auto &value)
{
    return value ? QString::number(*value) : QString();
}

// Each record as file:page:offset:encoding:conversion, an empty field for what it lacks.
QStringList recordsIn(const ConfigFile &config)
{
    // The read time and the bookmarks are left out, so a record that holds bookmarks alone comes
    // out as its file name and four colons.
    QStringList records;
    for (const BookRecord &record : readBookRecords(config.snapshot())) {
        records << QStringList{record.file, optionalText(record.page), optionalText(record.offset),
                               record.encoding, record.conversion}
                       .join(u':');
    }
    return records;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without it, which
// then runs once per row. The two must keep matching names, and QFETCH must name the columns with
// their exact types.
class TestBookRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the old QTemporaryDir deletes its folder with whatever the last case wrote.
        // Config.ini itself is not created here, so a test that writes no content first starts
        // with no file.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"Config.ini"_s);
    }

    void theRecordsAfterSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("the most recent first")
            << QStringList{"/a:1", "/b:2", "/c:3"} << QStringList{"/c:3:::", "/b:2:::", "/a:1:::"};
        QTest::newRow("a book shown again moves to the front with its new page")
            << QStringList{"/a:1", "/b:2", "/a:7"} << QStringList{"/a:7:::", "/b:2:::"};
        QTest::newRow("a page turn updates the page in place")
            << QStringList{"/a:1", "/a:2", "/a:3"} << QStringList{"/a:3:::"};
        QTest::newRow("a book that is not found is not listed")
            << QStringList{"/a:1", "?/gone:1"} << QStringList{"/a:1:::"};
        QTest::newRow("a forgotten book is dropped, the others keep their order")
            << QStringList{"/a:1", "/b:2", "/c:3", "-/b"} << QStringList{"/c:3:::", "/a:1:::"};
        QTest::newRow("forgetting a book that is not listed changes nothing")
            << QStringList{"/a:1", "-/x"} << QStringList{"/a:1:::"};
        // Neither number is refused or raised to 1: the record keeps what the caller passed.
        QTest::newRow("pages as passed, zero and negative included")
            << QStringList{"/a:0", "/b:-3"} << QStringList{"/b:-3:::", "/a:0:::"};
        QTest::newRow("names Config.ini must quote read back")
            << QStringList{" /lead blank:1", "/trail blank :2", "\"/quoted\":3", "/a=b;[c]:4",
                           "/书/第一章.txt:5"}
            << QStringList{"/书/第一章.txt:5:::", "/a=b;[c]:4:::", "\"/quoted\":3:::",
                           "/trail blank :2:::", " /lead blank:1:::"};
        // A place can be kept for a book that never had a page, so the page field stays empty.
        QTest::newRow("a later place replaces the earlier one")
            << QStringList{"@/a:12", "@/a:9000"} << QStringList{"/a::9000::"};
        QTest::newRow("the book whose place was kept last comes first")
            << QStringList{"@/a:1", "@/b:2", "@/a:3"} << QStringList{"/a::3::", "/b::2::"};
        // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so it would come
        // back changed if any step on the way narrowed it.
        QTest::newRow("offsets beyond 32 bits")
            << QStringList{"@/big:5000000000"} << QStringList{"/big::5000000000::"};
        QTest::newRow("a later choice of reading replaces the earlier one")
            << QStringList{"=/a:Big5:", "=/a:Big5:s2t"} << QStringList{"/a:::Big5:s2t"};
        QTest::newRow("the book chosen for last comes first")
            << QStringList{"=/a:GBK:", "=/b::t2s", "=/a:UTF-8:"}
            << QStringList{"/a:::UTF-8:", "/b::::t2s"};
        // The third step leaves /a without page, place or reading, so its record goes, and /b
        // moves up to be the only one.
        QTest::newRow("back to both defaults, a record with nothing else goes")
            << QStringList{"=/a:GBK:", "=/b:Big5:", "=/a::"} << QStringList{"/b:::Big5:"};
        QTest::newRow("back to both defaults, the page and place stay")
            << QStringList{"/a:4", "@/a:25000", "=/a:GBK:t2s", "=/a::"}
            << QStringList{"/a:4:25000::"};
        // Each call changes its own fields and must carry the others along: /b:1 pushes /a to
        // second place, then /a:3 brings it back to the front with page 3 while 7000 and UTF-16LE
        // stay.
        QTest::newRow("page, place and reading share one record")
            << QStringList{"/a:2", "@/a:7000", "=/a:UTF-16LE:", "/b:1", "/a:3"}
            << QStringList{"/a:3:7000:UTF-16LE:", "/b:1:::"};
    }
    void theRecordsAfterSteps()
    {
        QFETCH(QStringList, steps);
        for (const QString &step : std::as_const(steps)) {
            // A new ConfigFile for each step makes the step work from what the one before left in
            // the file, not from anything held in memory.
            ConfigFile config(m_path);
            runStep(config, step);
        }
        QTEST(recordsIn(ConfigFile(m_path)), "records");
        // Nothing that was taken away leaves an empty line behind.
        QVERIFY(!QRegularExpression(u"(?m)^\\w+\\d+=$"_s)
                     .match(QString::fromUtf8(readBytes(m_path)))
                     .hasMatch());
    }

    // Notes come back as typed, whatever one line of Config.ini cannot hold; long ones are cut
    // whole characters short.
    void bookmarksReadBackAsKept_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << u"主角出场"_s << u"主角出场"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("line breaks, tabs and backslashes")
            << u"第一行\n第二行\r\n\t缩进 C:\\书\\n"_s << u"第一行\n第二行\r\n\t缩进 C:\\书\\n"_s;
        QTest::newRow("blanks around it, quotes") << u"  \"引号\"  "_s << u"  \"引号\"  "_s;
        QTest::newRow("a long note is cut at its limit")
            << QString(MaxNoteLength + 50, u'长') << QString(MaxNoteLength, u'长');
        // This character lies beyond U+FFFF, so a QString holds it as two units, a surrogate pair.
        const QString pair = QString::fromUcs4(U"\U00020000");
        // The pair takes the last unit within the limit and the first one past it. Cutting exactly
        // at the limit would keep half a character, so the note ends one unit short, and the y
        // after the pair goes too.
        QTest::newRow("a cut never splits a character in two")
            << QString(MaxNoteLength - 1, u'x') + pair + u"y"_s << QString(MaxNoteLength - 1, u'x');
    }
    void bookmarksReadBackAsKept()
    {
        QFETCH(QString, note);
        QFETCH(QString, kept);
        ConfigFile config(m_path);
        recordPosition(config, u"/a"_s, 3, true);
        // The later offset is passed first, so reading 120 before 900 shows that the order comes
        // from the offsets and not from the caller. The excerpt holds a tab, the character that
        // separates the fields of a bookmark line, so it has to be escaped to survive.
        const QList<Bookmark> marks{{900, u"2027-01-04T06:00:00Z"_s, u"第三章\t开头"_s, note},
                                    {120, u"2027-01-03T06:00:00Z"_s, u"序"_s, u"早"_s}};
        recordBookmarks(config, u"/a"_s, marks);
        const QList<Bookmark> read = bookRecord(config.snapshot(), u"/a"_s).bookmarks;
        QCOMPARE(read.size(), 2);
        // In the order they stand in the book.
        QCOMPARE(read[0], marks[1]);
        QCOMPARE(read[1].offset, 900);
        QCOMPARE(read[1].excerpt, u"第三章\t开头"_s);
        QCOMPARE(read[1].note, kept);
        // Every bookmark is one line of its own.
        const QList<QByteArray> lines = readBytes(m_path).split('\n');
        // In a key such as Bookmark1.2 the first number is the record's and the second counts the
        // bookmarks within it.
        QCOMPARE(
            std::count_if(lines.cbegin(), lines.cend(),
                          [](const QByteArray &line) { return line.startsWith("Bookmark1."); }),
            2);
    }

    // Bookmarks go with their book's record as it moves, and none is left behind.
    void bookmarksFollowTheirRecord()
    {
        ConfigFile config(m_path);
        recordPosition(config, u"/a"_s, 3, true);
        recordBookmarks(config, u"/a"_s, {{10, {}, {}, u"a1"_s}, {20, {}, {}, u"a2"_s}});
        recordPosition(config, u"/b"_s, 1, true);
        recordBookmarks(config, u"/b"_s, {{5, {}, {}, u"b1"_s}});
        // Showing /b put it in front and made /a the second record, so the lines of /a had to be
        // renumbered from Bookmark1 to Bookmark2 without mixing with those of /b.
        QCOMPARE(bookRecord(config.snapshot(), u"/a"_s).bookmarks.size(), 2);
        QCOMPARE(bookRecord(config.snapshot(), u"/b"_s).bookmarks,
                 (QList<Bookmark>{{5, {}, {}, u"b1"_s}}));
        // A shorter list replaces the whole list. The second line of /a must go, whichever record
        // number /a has by then, which is why both numbers are looked for below.
        recordBookmarks(config, u"/a"_s, {{20, {}, {}, u"a2"_s}});
        QCOMPARE(bookRecord(config.snapshot(), u"/a"_s).bookmarks,
                 (QList<Bookmark>{{20, {}, {}, u"a2"_s}}));
        QCOMPARE(bookRecord(config.snapshot(), u"/b"_s).bookmarks,
                 (QList<Bookmark>{{5, {}, {}, u"b1"_s}}));
        QVERIFY(!readBytes(m_path).contains("Bookmark1.2"));
        QVERIFY(!readBytes(m_path).contains("Bookmark2.2"));
        // A book with bookmarks alone is still a record.
        forgetBook(config, u"/b"_s);
        recordBookmarks(config, u"/c"_s, {{7, {}, {}, {}}});
        QCOMPARE(recordsIn(config), (QStringList{"/c::::", "/a:3:::"}));
        // A line that does not read as a bookmark is passed over.
        QVERIFY(writeBytes(m_path,
                           "[Books]\nFile1=/d\nPage1=2\nBookmark1.1=x\ty\nBookmark1.2=8\t\t\t\\q\n"
                           "Bookmark1.3=9\tt\te\tn\n"));
        // The first line has no numeric offset and the second ends in \q, which is not read as an
        // escape. Neither stops the reading, so the third still counts although the numbers before
        // it gave nothing.
        QCOMPARE(bookRecord(ConfigFile(m_path).snapshot(), u"/d"_s).bookmarks,
                 (QList<Bookmark>{{9, u"t"_s, u"e"_s, u"n"_s}}));
    }

    // A hundred books are kept, the oldest going; the recent-books menu shows the first ten.
    void aHundredRecordsTheMenuShowsTen()
    {
        ConfigFile config(m_path);
        // The loop runs one past the limit, so /book0 is pushed out and /book1 becomes the oldest
        // left. Each book's page is its number plus one.
        for (qsizetype book = 0; book <= MaxBookRecords; ++book)
            recordPosition(config, u"/book%1"_s.arg(book), int(book) + 1, true);
        const QList<BookRecord> records = readBookRecords(config.snapshot());
        QCOMPARE(records.size(), MaxBookRecords);
        QCOMPARE(records.front().file, u"/book%1"_s.arg(MaxBookRecords));
        QCOMPARE(records.back().file, u"/book1"_s);
        QVERIFY(!readBytes(m_path).contains("File101"));
        const QList<BookRecord> recent = recentBooks(config.snapshot());
        QCOMPARE(recent.size(), MaxRecentBooks);
        // With 100 records and ten in the menu this is /book91: the menu runs from /book100 down
        // to it.
        QCOMPARE(recent.back().file, u"/book%1"_s.arg(MaxBookRecords - MaxRecentBooks + 1));
        // A book with a place alone was shown only as the program's own text: it has no page
        // to list.
        recordPlace(config, u"/about"_s, 10);
        QCOMPARE(recentBooks(config.snapshot()).front().file, u"/book%1"_s.arg(MaxBookRecords));
    }

    void theSameHeadWritesNothing()
    {
        ConfigFile config(m_path);
        recordPlace(config, u"/a"_s, 40);
        // Watching starts after the first write, so that the replace which created the record is
        // not counted.
        const WatchedSyncs syncs;
        recordPlace(config, u"/a"_s, 40);
        // Two empty choices are what the record already has, and /a is already in front, so
        // neither a value nor the order changes.
        recordReading(config, u"/a"_s, {}, {});
        // Syncs may still be waiting at this point; they are flushed before the lists are read so
        // that a late one cannot be missed.
        flushPendingSyncs();
        QCOMPARE(syncs.replaces(), QList<int>());
        QCOMPARE(syncs.synced(), QList<QByteArray>());
        recordPlace(config, u"/a"_s, 41);
        flushPendingSyncs();
        QCOMPARE(syncs.replaces().size(), 1);
        QCOMPARE(syncs.synced().size(), 1);
    }

    // Hand-edited records: what does not read is passed over, the rest of the record kept.
    void aHandEditedRecordReadsWhatItCan_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("offset in letters")
            << QByteArray("[Books]\nFile1=/a\nPage1=2\nOffset1=abc\nFile2=/b\nOffset2=7\n")
            << QStringList{"/a:2:::", "/b::7::"};
        // The offset was all that /a had, so once it is passed over there is nothing to list and
        // the whole record is left out.
        QTest::newRow("negative offset")
            << QByteArray("[Books]\nFile1=/a\nOffset1=-5\nFile2=/b\nOffset2=7\n")
            << QStringList{"/b::7::"};
        QTest::newRow("page that does not convert, page in hex")
            << QByteArray("[Books]\nFile1=/a\nPage1=x\nOffset1=3\nFile2=/c\nPage2=$10\n")
            << QStringList{"/a::3::", "/c:16:::"};
        // The first listing wins, so /b stays at page 2. Keys match whatever their case, and the
        // empty third file does not end the list before the fourth.
        QTest::newRow("a book listed twice counts once, an empty file is passed over")
            << QByteArray("[Books]\nFile1=/b\nPage1=2\nFile2=/b\nPage2=3\nFile3=\nPage3=4\n"
                          "FILE4=/d\npage4=5\n")
            << QStringList{"/b:2:::", "/d:5:::"};
    }
    void aHandEditedRecordReadsWhatItCan()
    {
        QFETCH(QByteArray, content);
        QVERIFY(writeBytes(m_path, content));
        QTEST(recordsIn(ConfigFile(m_path)), "records");
    }

    // The lists an earlier version kept are read while there are no records, and go with the
    // first write, which keeps all they held.
    void theOldListsAreReadOnceAndReplaced()
    {
        QVERIFY(writeBytes(m_path, "[Config]\nFile=/a\nPage=1\n"
                                   "[Recent]\nFile1=/a\nPage1=x\nFile2=/b\nPage2=2\nFile3=/b\n"
                                   "Page3=3\nFile4=\nPage4=4\nFile5=/c\nPage5=$10\n"
                                   "[Places]\nFile1=/c\nOffset1=90\nFile2=/a\nOffset2=12\n"
                                   "File3=/d\nOffset3=-1\n"
                                   "[Encodings]\nFile1=/c\nEncoding1=Big5\nConversion1=t2s\n"
                                   "File2=/e\nEncoding2=\nConversion2=s2t\nFile3=/f\n"
                                   "[Other]\nx=1\n"));
        // The books of [Recent] come first, then those only in [Places], then those only in
        // [Encodings]. /b keeps page 2 from its first listing, and /c joins page $10, which is 16,
        // with its offset and reading. /a has no readable page there, so it comes in through its
        // place. /d and /f hold nothing usable and are dropped.
        const QStringList upgraded{"/b:2:::", "/c:16:90:Big5:t2s", "/a::12::", "/e::::s2t"};
        QCOMPARE(recordsIn(ConfigFile(m_path)), upgraded);
        ConfigFile config(m_path);
        recordPlace(config, u"/b"_s, 500);
        const QByteArray content = readBytes(m_path);
        QVERIFY(!content.contains("[Recent]"));
        QVERIFY(!content.contains("[Places]"));
        QVERIFY(!content.contains("[Encodings]"));
        QVERIFY(content.contains("[Other]\nx=1\n"));
        // /b was already in front, so only its offset is new; the other records are written out
        // unchanged in the new form.
        QCOMPARE(recordsIn(config),
                 (QStringList{"/b:2:500::", "/c:16:90:Big5:t2s", "/a::12::", "/e::::s2t"}));
    }

    // The position and the record are one replace that touches no other line of the file.
    void thePositionAndTheRecordShareOneWrite()
    {
        const QByteArray config = "[Config]\nWords=6000\nWidth=500px\nFileList=True\nPath=\n"
                                  "File=\nPage=\n";
        QVERIFY(writeBytes(m_path, config + "[Other]\nx=1\n"));
        // The record stores whole seconds: a write at 12:00:00.7 reads back as 12:00:00, which
        // would be before a start taken at 12:00:00.5. Going back one second allows for that.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        {
            ConfigFile file(m_path);
            recordPosition(file, u"/books/a.txt"_s, 12, true);
        }
        const QByteArray content = readBytes(m_path);
        // File and Page are filled in where they stand, while [Books] is added at the end. The
        // text stops at Read1= because the time after it differs from run to run.
        const QByteArray expected = "[Config]\nWords=6000\nWidth=500px\nFileList=True\nPath=\n"
                                    "File=/books/a.txt\nPage=12\n[Other]\nx=1\n[Books]\n"
                                    "File1=/books/a.txt\nPage1=12\nRead1=";
        QVERIFY2(content.startsWith(expected), content.constData());
        // All that follows Read1= must parse as one date, so any further line after it would fail
        // the check below.
        const QDateTime read = QDateTime::fromString(
            QString::fromUtf8(content.mid(expected.size()).trimmed()), Qt::ISODate);
        QVERIFY(read.isValid());
        QVERIFY(read >= before && read <= QDateTime::currentDateTimeUtc());
        QCOMPARE(bookRecord(ConfigFile(m_path).snapshot(), u"/books/a.txt"_s).read,
                 read.toString(Qt::ISODate));
        // Asking for a book that is not listed is no error: the answer carries the name asked for
        // and is otherwise empty.
        QCOMPARE(bookRecord(ConfigFile(m_path).snapshot(), u"/other"_s),
                 BookRecord({u"/other"_s, {}, {}, {}, {}, {}, {}, {}}));
    }

    void aBookOpenedAtItsStartKeepsItsRecordedPage()
    {
        ConfigFile config(m_path);
        recordPosition(config, u"/a"_s, 12, true);
        // The last argument is the page the record is to keep, apart from the page shown: Config
        // gets 1 while the record stays at 12. Without it the record takes the page shown, as in
        // the call before.
        recordPosition(config, u"/a"_s, 1, true, 12);
        QCOMPARE(recordsIn(config), QStringList{"/a:12:::"});
        QCOMPARE(config.ReadValue(u"Config"_s, u"Page"_s, {}), u"1"_s);
    }

    void aNameConfigIniCannotHoldIsRefusedBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a line feed") << u"/books/a\nb.txt"_s;
        QTest::newRow("a carriage return") << u"/books/a\rb.txt"_s;
        // Half of a surrogate pair has no UTF-8 form, so such a name could not be read back as it
        // was.
        QTest::newRow("a lone surrogate") << u"/books/"_s + QChar(0xD800);
    }
    void aNameConfigIniCannotHoldIsRefusedBeforeAnyWrite()
    {
        QFETCH(QString, file);
        const QByteArray before = "[Config]\nFile=/old.txt\nPage=3\n";
        QVERIFY(writeBytes(m_path, before));
        QCOMPARE(errorText([&] {
                     ConfigFile config(m_path);
                     recordPosition(config, file, 1, true);
                 }),
                 u"无法记录文件名："_s + file);
        // The old position must survive as well: a refusal that came only when the record was
        // written could leave File and Page already changed.
        QCOMPARE(readBytes(m_path), before);
    }

private:
    // Optional so that init can build a new folder in place, since a QTemporaryDir cannot be
    // copied. The last folder is deleted along with the test object.
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBookRecords)
#include "tst_bookrecords.moc"

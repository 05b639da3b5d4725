/*
 * Checks that pages read through a BookIndexCache equal those a full pass over the file gives, and
 * that an index is given up once the file's stamp no longer vouches for it. The cases on whole
 * books write a file, settle its stamp, read a page to fill the cache, then compare indexedPage
 * with freshPage or look the entry up with found. Settling must come before reading, as an index
 * stamped within a clock step of the file's last change is not used. The cache is made anew before
 * each case and data row, so no entry carries over.
 */
#include "filestamps.h"
#include "pages/chaptertable.h"
#include "pages/pageindex.h"
#include "pages/pagereading.h"
#include "testfiles.h"

#include <QStringEncoder>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Both are nanoseconds: a clock step of 4 ms and the moment a stamp is taken. Fixed values keep
// the stamp cases independent of the machine's own clock.
constexpr qint64 kStep = 4000000;
constexpr qint64 kTaken = 1700000000000000000;

// Words of four units: every change below moves the pages and the page count.
constexpr qint32 kWords = 4;

TextPage freshPage(const QString &path, qint32 page, qint32 words,
                   TextEncoding chosen = TextEncoding::Undecided)
{
    // No index is set in the options, so this reading is the reference the indexed one is held
    // against.
    PassOptions options;
    options.encoding = chosen;
    return loadPage(path, page, words, options);
}

QByteArray longBook(bool utf8)
{
    QByteArray book;
    // Characters of several bytes let a part or an index point fall inside one: 3 + 3 + 4 bytes in
    // UTF-8 or 2 + 2 + 4 in GBK, then four bytes of ASCII.
    const QByteArray line = utf8 ? QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD\xF0\x9F\x98\x80 ab\r")
                                 : QByteArray("\xC4\xE3\xBA\xC3\x81\x30\x81\x30 ab\r");
    // One round is 97 * 14 + 1 = 1359 bytes in UTF-8 and 97 * 12 + 1 = 1165 in GBK. The LF joins
    // the last CR, so 96 bare CRs are followed by one CR LF, and the odd sizes keep shifting the
    // characters against an even cut of the file.
    while (book.size() < 3 * kIndexPointBytes + 4096)
        book += line.repeated(97) + "\n";
    return book;
}

} // namespace

class TestPageIndex final : public QObject
{
    Q_OBJECT

private:
    // Reading here also fills the cache: the first call for a path and code page makes the index
    // that later calls may use. The pointer is to m_cache itself, so the entries can be looked up
    // afterwards with found.
    TextPage indexedPage(const QString &path, qint32 page, qint32 words, int parts = 0,
                         TextEncoding chosen = TextEncoding::Undecided)
    {
        PassOptions options;
        options.maxParts = parts;
        options.index = &*m_cache;
        options.encoding = chosen;
        return loadPage(path, page, words, options);
    }

    std::optional<BookIndex> found(const QString &path,
                                   TextEncoding chosen = TextEncoding::Undecided)
    {
        // The file is opened anew, so the entry is judged by the stamp the file has now and not by
        // the one it was indexed with.
        return m_cache->find(path, chosen, OpenFile(path));
    }

    // Every page of the book, and one past its end, read through the index as without it.
    void compareEveryPage(const QString &path)
    {
        // The count comes from a reading without the index, so a stale index cannot shorten the
        // loop. A failed check returns from this helper alone and the calling case runs on, which
        // is why callers make it their last step.
        const qint32 pages = freshPage(path, 1, kWords).pageCount;
        for (qint32 page = 0; page <= pages + 1; ++page) {
            const TextPage fresh = freshPage(path, page, kWords);
            const TextPage indexed = indexedPage(path, page, kWords);
            const QByteArray where = "page " + QByteArray::number(page);
            QVERIFY2(indexed.length == fresh.length, where);
            QVERIFY2(indexed.pageCount == fresh.pageCount, where);
            QVERIFY2(indexed.text == fresh.text, where);
        }
    }

    TextFiles m_files;
    std::optional<BookIndexCache> m_cache;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }
    // Runs before each case and each data row; emplace destroys the old cache before it makes the
    // new one.
    void init() { m_cache.emplace(); }

    // git's rule for a racily clean file: times not older than the index, at the step of the
    // file clock, say nothing about what happened after it.
    void settledStamps_data()
    {
        QTest::addColumn<qint64>("modified");
        QTest::addColumn<qint64>("changed");
        QTest::addColumn<bool>("settled");
        // The boundary itself: a time of exactly kTaken - kStep still counts as settled, and one
        // nanosecond later, two rows down, it is racy.
        QTest::newRow("both times a whole step before: settled")
            << kTaken - kStep << kTaken - kStep << true;
        QTest::newRow("both long before: settled")
            << kTaken - 100 * kStep << kTaken - 90 * kStep << true;
        QTest::newRow("modified within the step: racy")
            << kTaken - kStep + 1 << kTaken - kStep << false;
        QTest::newRow("changed within the step, modified long before: racy")
            << kTaken - 100 * kStep << kTaken - 1 << false;
        QTest::newRow("changed at the moment of the stamp: racy")
            << kTaken - kStep << kTaken << false;
        QTest::newRow("modified after the stamp, as by a clock ahead: racy")
            << kTaken + 3600 * 1000000000LL << kTaken - kStep << false;
    }
    void settledStamps()
    {
        QFETCH(qint64, modified);
        QFETCH(qint64, changed);
        // The order is device, inode, size, modification time, change time, moment of taking,
        // clock step.
        const FileStamp stamp{1, 2, 3, modified, changed, kTaken, kStep};
        QTEST(stamp.settled(), "settled");
    }

    void sameFile_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("same");
        QTest::newRow("all alike, taken at another moment") << -1 << true;
        QTest::newRow("another device") << 0 << false;
        QTest::newRow("another inode") << 1 << false;
        QTest::newRow("another size") << 2 << false;
        QTest::newRow("another modification time") << 3 << false;
        QTest::newRow("another change time") << 4 << false;
    }
    void sameFile()
    {
        QFETCH(int, field);
        const FileStamp stamp{7, 8, 9, kTaken - 2 * kStep, kTaken - kStep, kTaken, kStep};
        FileStamp other = stamp;
        // The moment of taking differs in every row, so the row with field -1 shows that it plays
        // no part in the comparison.
        other.takenNs += kStep;
        switch (field) {
        case 0:
            ++other.device;
            break;
        case 1:
            ++other.inode;
            break;
        case 2:
            ++other.size;
            break;
        case 3:
            ++other.modifiedNs;
            break;
        case 4:
            ++other.changedNs;
            break;
        default:
            break;
        }
        QTEST(stamp.sameFileAs(other), "same");
    }

    void theStampIsTheOpenedFiles()
    {
        const QString path = m_files.with("abc");
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        const FileStamp stamp = OpenFile(path).stamp();
        QCOMPARE(stamp.device, quint64(status.st_dev));
        QCOMPARE(stamp.inode, quint64(status.st_ino));
        QCOMPARE(stamp.size, 3);
        // stat gives seconds and nanoseconds apart, the stamp one count of nanoseconds: 2 s and 5
        // ns make 2000000005.
        QCOMPARE(stamp.modifiedNs, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec);
        QCOMPARE(stamp.changedNs, status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec);
        QVERIFY(stamp.stepNs > 0);
        QVERIFY(settle(path));
        QVERIFY(OpenFile(path).stamp().takenNs >= stamp.takenNs);
    }

    void indexedTurnsReadAsFullPasses_data()
    {
        QTest::addColumn<QByteArray>("book");
        QTest::addColumn<int>("parts");
        QTest::addColumn<TextEncoding>("chosen");
        const QByteArray gbk = longBook(false);
        const QByteArray utf8 = longBook(true);
        const QString text = QString::fromUtf8(utf8);
        const QByteArray utf16 =
            QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text);
        // No mark is written here, so the row using this book has to name the encoding itself.
        const QByteArray utf16Be = QStringEncoder(QStringConverter::Utf16BE)(text);
        const auto none = TextEncoding::Undecided;
        QTest::newRow("GBK, index of one pass") << gbk << 1 << none;
        QTest::newRow("GBK, index of three parts") << gbk << 3 << none;
        QTest::newRow("UTF-8, index of three parts") << utf8 << 3 << none;
        QTest::newRow("UTF-8 after a mark, index of one pass")
            << "\xEF\xBB\xBF" + utf8 << 1 << none;
        QTest::newRow("UTF-8 after a mark, index of three parts")
            << "\xEF\xBB\xBF" + utf8 << 3 << none;
        QTest::newRow("UTF-16LE after a mark, index of three parts") << utf16 << 3 << none;
        QTest::newRow("UTF-16BE chosen, no mark, index of three parts")
            << utf16Be << 3 << TextEncoding::Utf16Be;
        QTest::newRow("GBK bytes chosen as Big5, index of three parts")
            << gbk << 3 << TextEncoding::Big5;
        // The NUL lies beyond two intervals, so the text before it is still long enough for the
        // three points the case asks for.
        QTest::newRow("a NUL in the third part ends the text there")
            << QByteArray(gbk).insert(2 * kIndexPointBytes + 5000, '\0') << 3 << none;
        QTest::newRow("a one-page book") << QByteArray("ab\r\n") << 1 << none;
    }
    void indexedTurnsReadAsFullPasses()
    {
        QFETCH(QByteArray, book);
        QFETCH(int, parts);
        QFETCH(TextEncoding, chosen);
        const QString path = m_files.with(book);
        QVERIFY(settle(path));
        const qint32 words = 6000;
        // Nothing is kept for this path yet, so this reading makes the index. Its own text is
        // checked first, before pages are read with its help.
        const TextPage first = indexedPage(path, 1, words, parts, chosen);
        QCOMPARE(first.text, freshPage(path, 1, words, chosen).text);
        const std::optional<BookIndex> index = found(path, chosen);
        QVERIFY(index && index->pages);
        QCOMPARE(index->pages->length, first.length);
        // A point every few mebibytes, no closer.
        const QList<Checkpoint> &points = index->pages->checkpoints;
        // The long books span more than three intervals and must have three points. For the
        // four-byte book 4 / kIndexPointBytes is 0, so no number of points is demanded.
        QVERIFY(points.size() >= qMin<qint64>(3, book.size() / kIndexPointBytes));
        for (qsizetype at = 1; at < points.size(); ++at)
            QVERIFY(points[at].offset - points[at - 1].offset >= kIndexPointBytes);
        const qint32 pages = first.pageCount;
        // The pages lie at the start, the middle and the end, so that reading resumes from
        // different points. A one-page book turns the list into 1, 2, 0, 0, 1, 0, 1, 2, which also
        // asks for page 0.
        for (const qint32 page :
             {1, 2, pages / 3, pages / 2, pages / 2 + 1, pages - 1, pages, pages + 1}) {
            const TextPage fresh = freshPage(path, page, words, chosen);
            const TextPage indexed = indexedPage(path, page, words, parts, chosen);
            const QByteArray where = "page " + QByteArray::number(page);
            QVERIFY2(indexed.length == fresh.length, where);
            QVERIFY2(indexed.pageCount == fresh.pageCount, where);
            QVERIFY2(indexed.text == fresh.text, where);
        }
    }

    void theEncodingIsTheIndexs()
    {
        const QString path = m_files.with(longBook(true));
        QVERIFY(settle(path));
        indexedPage(path, 1, kWords);
        // The page was asked for with Undecided; the index holds the encoding the pass settled on.
        QCOMPARE(found(path)->pages->encoding, TextEncoding::Utf8);
    }

    // Choosing another code page for the book reads it in that one: what the index learnt in the
    // first stays its own.
    void eachChoiceOfCodePageHasAnIndexOfItsOwn()
    {
        const QString path = m_files.with(longBook(true));
        QVERIFY(settle(path));
        const TextPage settled = indexedPage(path, 2, kWords);
        // Same path and page, another choice: entries go by path and chosen code page together, so
        // this one is added beside the first and must not replace it.
        const TextPage chosen = indexedPage(path, 2, kWords, 0, TextEncoding::Gbk);
        QCOMPARE(chosen.text, freshPage(path, 2, kWords, TextEncoding::Gbk).text);
        QVERIFY(chosen.text != settled.text);
        QCOMPARE(found(path)->pages->encoding, TextEncoding::Utf8);
        QCOMPARE(found(path, TextEncoding::Gbk)->pages->encoding, TextEncoding::Gbk);
        QCOMPARE(indexedPage(path, 2, kWords).text, settled.text);
    }

    // An index is trusted on the stamp alone: one that says otherwise than the file shows it.
    void aKeptIndexIsTrustedOnlyWhenSettled_data()
    {
        QTest::addColumn<bool>("racy");
        QTest::newRow("stamp settled: the index stands in for the pass") << false;
        QTest::newRow("index made in the step of the last change: the file is read") << true;
    }
    void aKeptIndexIsTrustedOnlyWhenSettled()
    {
        QFETCH(bool, racy);
        const QString path = m_files.with("abcdef");
        QVERIFY(settle(path));
        FileStamp stamp = OpenFile(path).stamp();
        // Taken at the very time of the change, the stamp is less than a step newer than the file
        // and so not settled.
        if (racy)
            stamp.takenNs = stamp.changedNs;
        // A false length marks the index: no pass over six letters gives 12345. Its one point
        // stands at offset 0 with a blank state, enough to read page 1 from the start.
        const PageIndex claimed{TextEncoding::Gbk, 12345, {{0, {}}}};
        m_cache->keep(path, TextEncoding::Undecided, stamp, claimed);
        const TextPage page = indexedPage(path, 1, kWords);
        // A pass counts six letters and the CR LF added to the unfinished line, 8 in all. The text
        // is the same either way, so the length alone tells which path was taken.
        QCOMPARE(page.length, racy ? 8 : 12345);
        QCOMPARE(page.text, u"abcd"_s);
    }

    void aChangedFileIsReadAfresh_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written in place, same size, modification time put back") << u"in place"_s;
        QTest::newRow("appended to") << u"appended"_s;
        QTest::newRow("replaced by a rename, same size and modification time") << u"renamed"_s;
    }
    void aChangedFileIsReadAfresh()
    {
        QFETCH(QString, change);
        // Nine rounds of 24 bytes make 216, read as 218 units with the closing CR LF. Byte 30 is
        // the g in the second round, so a two-byte character put over gh leaves 217.
        const QByteArray before = QByteArray("abcdefgh\r\nijklmnop\r\nqrst").repeated(9);
        const QString path = m_files.with(before);
        QVERIFY(settle(path));
        indexedPage(path, 1, kWords);
        const std::optional<BookIndex> index = found(path);
        QVERIFY(index && index->pages);
        const FileStamp old = OpenFile(path).stamp();
        // Two units become one: a stale index tells a longer text and other pages.
        const QByteArray gbkNi("\xC4\xE3");
        if (change == u"in place"_s) {
            QVERIFY(writeInPlace(path, 30, gbkNi));
            // Device, inode, size and modification time are now all as before. The change time
            // moves with the write and cannot be set back by this call, so it alone gives the
            // change away.
            QVERIFY(setModified(path, old.modifiedNs));
        } else if (change == u"appended"_s) {
            QVERIFY(writeBytes(path, before + "uvwxyz"));
        } else {
            // The new file is written beside the old one; as both exist at once, their inode
            // numbers differ, and after the rename the path leads to the new one.
            const QString other = path + u".new"_s;
            QVERIFY(writeBytes(other, QByteArray(before).replace(30, 2, gbkNi)));
            QVERIFY(setModified(other, old.modifiedNs));
            QCOMPARE(
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
                0);
        }
        const FileStamp now = OpenFile(path).stamp();
        if (change != u"appended"_s) {
            QCOMPARE(now.size, old.size);
            QCOMPARE(now.modifiedNs, old.modifiedNs);
        }
        // Without a different length, a stale index could pass the comparison below unnoticed.
        QVERIFY(freshPage(path, 1, kWords).length != index->pages->length);
        compareEveryPage(path);
    }

    // A file whose times are not older than its index (here a modification time ahead of the
    // clock) is read afresh at every turn, whatever a change leaves of its stamp.
    void aFileNotOlderThanItsIndexIsReadAfresh()
    {
        const QByteArray before = QByteArray("abcdefgh\r\n").repeated(20);
        const QString path = m_files.with(before);
        // An hour ahead of the stamp's own clock, so the stamp cannot settle while the case runs.
        const qint64 ahead = OpenFile(path).stamp().takenNs + 3600 * 1000000000LL;
        QVERIFY(setModified(path, ahead));
        indexedPage(path, 1, kWords);
        QVERIFY(!found(path));
        // Byte 10 starts the second line: its ab becomes one character, and 200 units become 199.
        // The modification time is then set to the same value again, so it shows nothing of the
        // write.
        QVERIFY(writeInPlace(path, 10, "\xC4\xE3"));
        QVERIFY(setModified(path, ahead));
        compareEveryPage(path);
    }

    void streamsKeepNoIndex()
    {
        const QString path = m_files.with({}) + u".pipe"_s;
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // On Linux a pipe opened for reading and writing opens at once, where a write-only,
        // non-blocking open fails while nobody reads. The descriptor is held over both readings,
        // so the pipe never loses its writer between them.
        const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer >= 0);
        QCOMPARE(::write(writer, "abc\n", 4), 4);
        // Three letters and a line end, which is counted as CR LF, make 5.
        QCOMPARE(indexedPage(path, 1, 6000).length, 5);
        QCOMPARE(::write(writer, "defgh\n", 6), 6);
        // The first line has left the pipe, so page 1 is now the second line. An index kept from
        // the first reading would still claim a length of 5.
        const TextPage second = indexedPage(path, 1, 6000);
        ::close(writer);
        QCOMPARE(second.length, 7);
        QCOMPARE(second.text, u"defgh\r\n"_s);
    }

    void theCacheKeepsTheBooksReadLast()
    {
        BookIndexCache cache(2);
        QStringList paths;
        for (const char *text : {"first", "second", "third"}) {
            paths << m_files.with(text);
            QVERIFY(settle(paths.back()));
        }
        PassOptions options;
        options.index = &cache;
        // The lookup is itself a use of the book, so the order in which these checks run matters.
        const auto known = [&](qsizetype book) {
            return cache.find(paths[book], TextEncoding::Undecided, OpenFile(paths[book]))
                .has_value();
        };
        loadPage(paths[0], 1, kWords, options);
        loadPage(paths[1], 1, kWords, options);
        // A book looked up is read last.
        QVERIFY(known(0));
        // Two places for three books: book 0 was renewed just above, so book 1 is now the one used
        // longest ago and has to go.
        loadPage(paths[2], 1, kWords, options);
        QVERIFY(known(0));
        QVERIFY(!known(1));
        QVERIFY(known(2));
    }

    void chaptersAreKeptAndDroppedWithTheIndex()
    {
        QByteArray book = QStringEncoder("GBK").encode(u"第一章 风起\r\n正文\r\n"_s);
        const QString path = m_files.with(book);
        QVERIFY(settle(path));
        indexedPage(path, 1, kWords);
        const ChapterTable listed = bookChapters(path, TextEncoding::Undecided, *m_cache);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.title(0), u"第一章 风起"_s);
        // The turn and the list share the book's entry.
        indexedPage(path, 2, kWords);
        const std::optional<BookIndex> index = found(path);
        QVERIFY(index && index->pages && index->chapters);
        QCOMPARE(index->chapters->size(), 1);

        book += QStringEncoder("GBK").encode(u"第二章 云涌\r\n"_s);
        QVERIFY(writeBytes(path, book));
        // This turn may meet a stamp too fresh to be trusted; the one after settling leaves an
        // index that can be found. The old chapter list must not pass into that new entry.
        indexedPage(path, 1, kWords);
        QVERIFY(settle(path));
        indexedPage(path, 1, kWords);
        QVERIFY(found(path) && !found(path)->chapters);
        const ChapterTable relisted = bookChapters(path, TextEncoding::Undecided, *m_cache);
        QCOMPARE(relisted.size(), 2);
        QCOMPARE(relisted.title(1), u"第二章 云涌"_s);
        // Offsets count units of text, not bytes: 6 + 2 for the first heading and its line end, 2
        // + 2 for the line below it, 12 in all, where the GBK bytes before it number 19.
        QCOMPARE(relisted.offset(1), 12);
    }

    void chaptersOfWhatIsNoRegularFileAreNone()
    {
        // Only the name without the suffix was created, so there is no file to open at this path.
        QCOMPARE(bookChapters(m_files.with({}) + u".missing"_s, TextEncoding::Undecided, *m_cache)
                     .size(),
                 0);
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included after it.
// The main made here runs without a GUI application.
QTEST_GUILESS_MAIN(TestPageIndex)
#include "tst_pageindex.moc"

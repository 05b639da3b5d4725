/*
 * Checks the copies of page indexes and chapter lists that a BookIndexCache keeps in a folder for
 * later runs. One cache from the run helper plays one run of the program: its files are on disk
 * once it is destroyed, and the next cache on that folder starts with empty memory. An index in
 * use is told from a fresh pass by a false length planted through keepClaimed, or pages are
 * compared with freshPage. Books are settled before their stamps are taken, since a racy stamp
 * would keep an index from being used for that reason alone.
 */
#include "filestamps.h"
#include "pages/chaptertable.h"
#include "pages/pageindex.h"
#include "pages/pagereading.h"
#include "testfiles.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kWords = 4;

// A length no pass over the books below gives: a page read with it was read through the index.
constexpr qint64 kClaimedLength = 12345;

// A GBK book of a few index points, its lines cut by CR LF.
QByteArray pointsBook()
{
    QByteArray book;
    // One round is 97 * 13 = 1261 bytes. The odd size shifts the characters against an even cut of
    // the file, and the book ends beyond three intervals, enough for the three points asked for
    // below.
    while (book.size() < 3 * kIndexPointBytes + 4096)
        book += QByteArray("\xC4\xE3\xBA\xC3\x81\x30\x81\x30 ab\r\n").repeated(97);
    return book;
}

// The options hold only a pointer, so the cache must outlive the reading. In pageVia(*run(), ...)
// the temporary cache lives to the end of the full statement; by the next statement it is
// destroyed and its files are written.
TextPage pageVia(BookIndexCache &cache, const QString &path, qint32 page,
                 TextEncoding chosen = TextEncoding::Undecided)
{
    PassOptions options;
    options.index = &cache;
    options.encoding = chosen;
    return loadPage(path, page, kWords, options);
}

TextPage freshPage(const QString &path, qint32 page, TextEncoding chosen = TextEncoding::Undecided)
{
    PassOptions options;
    options.encoding = chosen;
    return loadPage(path, page, kWords, options);
}

} // namespace

class TestPageIndexDisk final : public QObject
{
    Q_OBJECT

private:
    // A cache that keeps its indexes in the case's folder, as a run of the program does.
    std::unique_ptr<BookIndexCache> run(const QString &folder = {})
    {
        // The caller owns the run: it ends where the pointer goes out of scope, or with the
        // statement if the pointer is never stored.
        auto cache = std::make_unique<BookIndexCache>();
        cache->keepOnDisk(folder.isEmpty() ? m_folder : folder);
        return cache;
    }

    // The page index of the book that a run keeps, written to disk as its end waits for it.
    void keepClaimed(const QString &path, TextEncoding chosen, const FileStamp &stamp)
    {
        // The index is filed under the chosen code page but names GBK itself every time. The books
        // it is planted for hold only ASCII at that moment, so their text reads alike in these
        // code pages. The single point at offset 0 lets reading start from the beginning.
        run()->keep(path, chosen, stamp, PageIndex{TextEncoding::Gbk, kClaimedLength, {{0, {}}}});
    }

    QStringList filesOf(const QString &suffix) const
    {
        // A folder that does not exist gives an empty list and no error.
        return QDir(m_folder).entryList({u'*' + suffix}, QDir::Files);
    }

    TextFiles m_files;
    std::optional<QTemporaryDir> m_dir;
    QString m_folder;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }
    void init()
    {
        // Replacing the old QTemporaryDir removes its folder with all it held, so each case and
        // data row starts with no index on disk.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // Only the path is set. The folder is not made here, so a cache has to make it before it
        // can write its first file.
        m_folder = m_dir->filePath(u"cache"_s);
    }

    // The index a run made is the next run's, page for page, without a pass of its own.
    void aNewRunReadsThroughTheLastOnesIndex()
    {
        const QString path = m_files.with(pointsBook());
        QVERIFY(settle(path));
        std::optional<BookIndex> made;
        {
            const std::unique_ptr<BookIndexCache> first = run();
            // The book is new to this cache, so reading any page makes the index. The copy in made
            // outlasts the cache, and the end of the scope ends the run before the files are
            // counted.
            pageVia(*first, path, 2);
            made = first->find(path, TextEncoding::Undecided, OpenFile(path));
        }
        QVERIFY(made && made->pages && made->pages->checkpoints.size() >= 3);
        QCOMPARE(filesOf(u".pages"_s).size(), 1);

        const std::unique_ptr<BookIndexCache> next = run();
        // Asked before this cache has read a page, so the entry can only have come from the
        // folder.
        const std::optional<BookIndex> found =
            next->find(path, TextEncoding::Undecided, OpenFile(path));
        QVERIFY(found && found->pages);
        QCOMPARE(found->pages->encoding, made->pages->encoding);
        QCOMPARE(found->pages->length, made->pages->length);
        QCOMPARE(found->pages->checkpoints.size(), made->pages->checkpoints.size());
        for (qsizetype at = 0; at < made->pages->checkpoints.size(); ++at) {
            const Checkpoint &want = made->pages->checkpoints[at];
            const Checkpoint &got = found->pages->checkpoints[at];
            // A point is its offset together with the state to resume in. Both have to come back
            // from disk, as a right offset with a wrong state would still misread the pages after
            // it.
            QCOMPARE(got.offset, want.offset);
            QCOMPARE(got.state.units, want.state.units);
            QCOMPARE(got.state.tail, want.state.tail);
        }
        const qint32 pages = freshPage(path, 1).pageCount;
        // The pages are spread over the book, so that reading resumes from different points, and
        // the last one lies past the end.
        for (const qint32 page : {1, 2, pages / 3, pages / 2 + 1, pages - 1, pages, pages + 1}) {
            const TextPage fresh = freshPage(path, page);
            const TextPage indexed = pageVia(*next, path, page);
            const QByteArray where = "page " + QByteArray::number(page);
            QVERIFY2(indexed.length == fresh.length, where);
            QVERIFY2(indexed.pageCount == fresh.pageCount, where);
            QVERIFY2(indexed.text == fresh.text, where);
        }
    }

    // An index that claims another length than the file's: a page read with it was not counted.
    void theIndexOnDiskStandsInForThePass_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("racy");
        QTest::addColumn<bool>("used");
        // The encodings travel through the table as int and are cast back where they are used.
        const int settled = int(TextEncoding::Undecided);
        const int big5 = int(TextEncoding::Big5);
        QTest::newRow("kept and asked in the code page the file settles: used")
            << settled << settled << false << true;
        QTest::newRow("kept and asked with Big5 chosen: used") << big5 << big5 << false << true;
        // The kept file is whole and its stamp settled: only the difference in the chosen code
        // page keeps it from being used.
        QTest::newRow("kept for Big5 chosen, asked for the settled one: the file is read")
            << big5 << settled << false << false;
        QTest::newRow("made in the step of the last change: the file is read")
            << settled << settled << true << false;
    }
    void theIndexOnDiskStandsInForThePass()
    {
        QFETCH(int, kept);
        QFETCH(int, asked);
        QFETCH(bool, racy);
        QFETCH(bool, used);
        const QString path = m_files.with("abcdef");
        QVERIFY(settle(path));
        FileStamp stamp = OpenFile(path).stamp();
        // The moment of taking is moved back to the last change, less than a step after it, so the
        // index must be refused although its file is intact.
        if (racy)
            stamp.takenNs = stamp.changedNs;
        keepClaimed(path, TextEncoding(kept), stamp);
        // This run has nothing in memory, so a length of 12345 can only come from the planted
        // file. A pass gives 8: six letters and the CR LF added at the end.
        const TextPage page = pageVia(*run(), path, 1, TextEncoding(asked));
        QCOMPARE(page.length, used ? kClaimedLength : 8);
        QCOMPARE(page.text, u"abcd"_s);
    }

    void aFileChangedSinceIsReadAfresh_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written in place, same size, modification time put back") << u"in place"_s;
        QTest::newRow("appended to") << u"appended"_s;
        QTest::newRow("replaced by a rename, same size and modification time") << u"renamed"_s;
        QTest::newRow("only touched") << u"touched"_s;
    }
    void aFileChangedSinceIsReadAfresh()
    {
        QFETCH(QString, change);
        // These 14 bytes read as 16 units with the closing CR LF. Written in place they give 15,
        // appended to 18; the renamed and the touched file still give 16.
        const QByteArray before("abcdefgh\r\nijkl");
        const QString path = m_files.with(before);
        QVERIFY(settle(path));
        const FileStamp old = OpenFile(path).stamp();
        keepClaimed(path, TextEncoding::Undecided, old);
        if (change == u"in place"_s) {
            // The letters cd become one character, so all that follows moves up by one unit. With
            // the modification time put back, the change time is what still differs from the old
            // stamp.
            QVERIFY(writeInPlace(path, 2, "\xC4\xE3"));
            QVERIFY(setModified(path, old.modifiedNs));
        } else if (change == u"appended"_s) {
            QVERIFY(writeBytes(path, before + "mn"));
        } else if (change == u"renamed"_s) {
            const QString other = path + u".new"_s;
            // The content is the same and both files exist for a while, so their inode numbers
            // differ; the new inode is what sets this file apart even with the old modification
            // time.
            QVERIFY(writeBytes(other, before));
            QVERIFY(setModified(other, old.modifiedNs));
            // QFile::rename does not overwrite an existing file, so the old one has to go first.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
        } else {
            QVERIFY(setModified(path, old.modifiedNs + 1000000000));
        }
        // Settling again makes sure the index is refused because the stamp differs, and not merely
        // because the file has changed too recently.
        QVERIFY(settle(path));
        const TextPage fresh = freshPage(path, 2);
        const TextPage page = pageVia(*run(), path, 2);
        // After a rename or a touch the text is what it was, so the length alone shows whether the
        // old index was used.
        QVERIFY(page.length != kClaimedLength);
        QCOMPARE(page.length, fresh.length);
        QCOMPARE(page.text, fresh.text);
    }

    // Whatever stands in the book's file, the next run reads the book, and the run after it
    // finds the index that run wrote.
    void aDamagedOrForeignFileIsIgnoredAndRewritten_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a byte of the stamp flipped") << u"flipped"_s;
        QTest::newRow("the checksum flipped") << u"seal"_s;
        QTest::newRow("the last byte cut off") << u"cut"_s;
        QTest::newRow("cut within the header") << u"header"_s;
        QTest::newRow("empty") << u"empty"_s;
        QTest::newRow("a text file") << u"text"_s;
        QTest::newRow("another book's index under its name") << u"foreign"_s;
    }
    void aDamagedOrForeignFileIsIgnoredAndRewritten()
    {
        QFETCH(QString, damage);
        const QString path = m_files.with("abcdef");
        const QString other = m_files.with("ghijkl");
        QVERIFY(settle(path));
        QVERIFY(settle(other));
        keepClaimed(path, TextEncoding::Undecided, OpenFile(path).stamp());
        const QStringList kept = filesOf(u".pages"_s);
        QCOMPARE(kept.size(), 1);
        const QString file = QDir(m_folder).filePath(kept.front());
        QByteArray bytes = readBytes(file);
        // Makes sure that the byte 60 from the end exists and that cutting to 20 bytes really
        // shortens the file.
        QVERIFY(bytes.size() > 64);
        if (damage == u"flipped"_s) {
            // Flipping one bit changes the byte whatever it holds, so the damage cannot come out
            // as the same file.
            bytes[bytes.size() - 60] = char(bytes[bytes.size() - 60] ^ 0x10);
        } else if (damage == u"seal"_s) {
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
        } else if (damage == u"cut"_s) {
            bytes.chop(1);
        } else if (damage == u"header"_s) {
            bytes.truncate(20);
        } else if (damage == u"empty"_s) {
            bytes.clear();
        } else if (damage == u"text"_s) {
            bytes = "abcdef\r\n";
        } else {
            // The other book has the same size, and its index is whole with a matching checksum.
            // What must give it away is that it belongs to another book.
            keepClaimed(other, TextEncoding::Undecided, OpenFile(other).stamp());
            const QStringList both = filesOf(u".pages"_s);
            QCOMPARE(both.size(), 2);
            // The list is sorted by file name, which says nothing about which book came first, so
            // the name that is not the kept one is picked.
            const QString otherFile =
                QDir(m_folder).filePath(both.front() == kept.front() ? both.back() : both.front());
            bytes = readBytes(otherFile);
        }
        QVERIFY(writeBytes(file, bytes));

        const TextPage page = pageVia(*run(), path, 1);
        // All the damaged files but the empty and the text one stem from an index claiming 12345,
        // so 8 shows that the book itself was read.
        QCOMPARE(page.length, 8);
        QCOMPARE(page.text, u"abcd"_s);
        // The run above ended with its statement, so its new index already stands in place of the
        // damaged bytes.
        QVERIFY(readBytes(file) != bytes);
        const std::optional<BookIndex> found =
            run()->find(path, TextEncoding::Undecided, OpenFile(path));
        QVERIFY(found && found->pages);
        QCOMPARE(found->pages->length, 8);
    }

    // The folder, or a folder above it, is a file: books read as ever, within the run from
    // memory, and the file stays as it was.
    void aFolderThatCannotBeMadeCostsTheDiskCopyAlone_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a file where the folder must be") << u"cache"_s << u"cache"_s;
        QTest::newRow("a file where a folder above it must be") << u"cache"_s << u"cache/indexes"_s;
    }
    void aFolderThatCannotBeMadeCostsTheDiskCopyAlone()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, folder);
        const QString blocker = m_dir->filePath(blocked);
        // The file takes the place of the cache folder itself or, in the second row, of the parent
        // of cache/indexes. Neither folder can then be made.
        QVERIFY(writeBytes(blocker, "not a folder"));
        const QString path = m_files.with(pointsBook());
        QVERIFY(settle(path));
        const TextPage fresh = freshPage(path, 3);
        {
            const std::unique_ptr<BookIndexCache> cache = run(m_dir->filePath(folder));
            const TextPage first = pageVia(*cache, path, 3);
            QCOMPARE(first.text, fresh.text);
            const std::optional<BookIndex> known =
                cache->find(path, TextEncoding::Undecided, OpenFile(path));
            // With no folder to write to, this entry can only be in memory, and the next reading
            // of page 3 may use it.
            QVERIFY(known && known->pages);
            QCOMPARE(pageVia(*cache, path, 3).text, fresh.text);
            // The book has no headings, so the list is empty; listing it has to work without the
            // folder too.
            QCOMPARE(bookChapters(path, TextEncoding::Undecided, *cache).size(), 0);
        }
        QCOMPARE(readBytes(blocker), QByteArray("not a folder"));
        const std::unique_ptr<BookIndexCache> next = run(m_dir->filePath(folder));
        // The first run left nothing on disk, so the new one starts without an index and has to
        // read the book.
        QVERIFY(!next->find(path, TextEncoding::Undecided, OpenFile(path)));
        QCOMPARE(pageVia(*next, path, 3).text, fresh.text);
    }

    // Past the bound, the book used longest ago loses its file; a book found on disk is used.
    void theFolderKeepsTheBooksUsedLast()
    {
        QStringList paths;
        // The loop includes kKeptIndexes, so there is one book more than the folder keeps.
        for (qsizetype book = 0; book <= kKeptIndexes; ++book)
            paths << m_files.with("book " + QByteArray::number(book));
        for (const QString &path : std::as_const(paths))
            QVERIFY(settle(path));
        {
            const std::unique_ptr<BookIndexCache> first = run();
            // Reads all books but the last, which fills the folder exactly to its bound, with book
            // 0 used longest ago.
            for (qsizetype book = 0; book < kKeptIndexes; ++book)
                pageVia(*first, paths[book], 1);
        }
        QCOMPARE(filesOf(u".pages"_s).size(), kKeptIndexes);
        {
            const std::unique_ptr<BookIndexCache> second = run();
            // Finding book 0 on disk counts as a use and leaves book 1 the oldest. The book read
            // next is one too many, so the file of book 1 is the one to go.
            QVERIFY(second->find(paths[0], TextEncoding::Undecided, OpenFile(paths[0])));
            pageVia(*second, paths[kKeptIndexes], 1);
        }
        QCOMPARE(filesOf(u".pages"_s).size(), kKeptIndexes);
        const std::unique_ptr<BookIndexCache> third = run();
        const auto known = [&](qsizetype book) {
            return third->find(paths[book], TextEncoding::Undecided, OpenFile(paths[book]))
                .has_value();
        };
        // If only writing counted as use, book 0 would be missing here and book 1 still known.
        QVERIFY(!known(1));
        QVERIFY(known(0));
        QVERIFY(known(2));
        QVERIFY(known(kKeptIndexes));
    }

    // A book that holds no heading, listed with a million: the list the next run shows is the
    // one kept, title for title.
    void aMillionChaptersComeBackWhole()
    {
        const QString path = m_files.with("no heading here\r\n");
        QVERIFY(settle(path));
        ChapterTable table;
        for (qint64 chapter = 0; chapter < 1000 * 1000; ++chapter)
            table.append(u"第%1章 风起"_s.arg(chapter), chapter * 37);
        // The run ends with this statement, so its file is there to be counted. The list goes into
        // a file of its own, and no page index is written along with it.
        run()->keep(path, TextEncoding::Undecided, OpenFile(path).stamp(), table);
        QCOMPARE(filesOf(u".chapters"_s).size(), 1);
        QCOMPARE(filesOf(u".pages"_s).size(), 0);

        // A listing of the book itself would find no heading, so a full table can only be the kept
        // one. Its offsets run up to 999999 * 37 = 36999963, far past the 17 bytes of the file.
        const ChapterTable listed = bookChapters(path, TextEncoding::Undecided, *run());
        QCOMPARE(listed.size(), table.size());
        for (qsizetype chapter = 0; chapter < table.size(); ++chapter) {
            // Compared by hand, so that a message is put together only for a chapter that differs
            // and not a million times.
            if (listed.title(chapter) != table.title(chapter) ||
                listed.offset(chapter) != table.offset(chapter))
                QFAIL(qPrintable(u"chapter %1"_s.arg(chapter)));
        }
    }

    // The list of one run is the next one's, and goes with a change of the book.
    void chaptersListedOnceAreListedAfreshOnlyForAChangedBook()
    {
        QByteArray book = QStringEncoder("GBK").encode(u"第一章 风起\r\n正文\r\n"_s);
        const QString path = m_files.with(book);
        QVERIFY(settle(path));
        // This run makes the list and ends at once; the lookup below is made by another run, which
        // can know the list only from the folder.
        QCOMPARE(bookChapters(path, TextEncoding::Undecided, *run()).size(), 1);
        const std::optional<ChapterTable> kept =
            run()->findChapters(path, TextEncoding::Undecided, OpenFile(path));
        QVERIFY(kept);
        QCOMPARE(kept->size(), 1);
        QCOMPARE(kept->title(0), u"第一章 风起"_s);

        book += QStringEncoder("GBK").encode(u"第二章 云涌\r\n"_s);
        QVERIFY(writeBytes(path, book));
        // The changed file is settled first, so the old list is refused for its stamp and not for
        // a change too recent to judge.
        QVERIFY(settle(path));
        QVERIFY(!run()->findChapters(path, TextEncoding::Undecided, OpenFile(path)));
        // The refused list is made again from the whole file, so the count is 2 and not the 1 that
        // was kept.
        const ChapterTable relisted = bookChapters(path, TextEncoding::Undecided, *run());
        QCOMPARE(relisted.size(), 2);
        QCOMPARE(relisted.title(1), u"第二章 云涌"_s);
    }
};

// As a Q_OBJECT class in a source file, the test needs its moc output included after it.
QTEST_GUILESS_MAIN(TestPageIndexDisk)
#include "tst_pageindexdisk.moc"

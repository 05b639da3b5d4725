/*
 * Checks how loadPage turns the bytes of a file into one page of text with CR LF line ends, plus
 * the length of the whole text and its page count. Table rows hold the bytes and the expected
 * result; a test writes them into a temporary directory shared by the class, loads pages from
 * there and compares. Many reads are repeated with other chunk sizes, page sizes or part edges,
 * because the result must depend on the bytes and the requested page alone. Other tests cover the
 * choice of code page, the wording of errors, pipes and devices, and a file rewritten between two
 * reads.
 */
#include "base/nativepath.h"
#include "pages/pagereading.h"
#include "referencetext.h"
#include "support/errortext.h"
#include "testfiles.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The two ends of the 32-bit range serve as extreme page numbers and page sizes; kMaxInt as a page
// size also puts a whole test text on page 1.
constexpr qint32 kMaxInt = std::numeric_limits<qint32>::max();
constexpr qint32 kMinInt = std::numeric_limits<qint32>::min();

// "你" in UTF-8, three bytes; 21845 of them fill the decision window but one byte.
const QByteArray kNi = QByteArrayLiteral("\xE4\xBD\xA0");
constexpr int kNiInWindow = 21845;

// Traditional Chinese that the detector names Big5 in that code page.
const QString kTraditional = u"床前明月光，疑是地上霜。舉頭望明月，低頭思故鄉。"_s;

// A bound on what is read of a stream, below what a pipe holds.
constexpr qint64 kPipeBound = 4096;

} // namespace

// QTest calls the private slots by name: a slot ending in _data fills the table first, then the
// test of the same name runs once for each row. Renaming one of a pair without the other leaves
// the test without its columns.
class TestPageEngine final : public QObject
{
    Q_OBJECT

private:
    // The counter gives each call a file name of its own, so no row overwrites the file of
    // another. A failed write yields an empty path instead of a test failure, because a helper
    // that returns a value can't use QVERIFY.
    QString fileWith(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("text%1.txt").arg(++m_files));
        return writeBytes(path, bytes) ? path : QString();
    }

    // The directory and its files are removed when the test object is destroyed, so no test has to
    // delete its own files.
    QTemporaryDir m_dir;
    int m_files = 0;

private Q_SLOTS:
    // A failure here keeps QTest from running the tests at all; without a valid directory every
    // path built from it would be meaningless.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Length counts UTF-16 units after line ends are made CR LF and a missing last one is added:
    // "abcdef" gives 8. The page count is length / wordsPerPage + 1 in whole numbers, so 8 units
    // at 3 a page give 3 pages, at 4 a page also 3 with the last one empty, and 0 units give 1.
    void paging_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint32>("wordsPerPage");
        QTest::addColumn<qint32>("page");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint32>("pageCount");
        QTest::addColumn<QString>("text");

        const QByteArray letters("abcdef");
        QTest::newRow("a to f, 3 a page: page 1 holds a to c")
            << letters << 3 << 1 << 8LL << 3 << "abc";
        QTest::newRow("a to f, 3 a page: page 2 holds d to f")
            << letters << 3 << 2 << 8LL << 3 << "def";
        QTest::newRow("a to f, 3 a page: page 3 holds the added CR LF")
            << letters << 3 << 3 << 8LL << 3 << "\r\n";
        QTest::newRow("a to f, 3 a page: page 4 is empty") << letters << 3 << 4 << 8LL << 3 << "";
        QTest::newRow("a to f, 4 a page: exact multiple has an empty last page")
            << letters << 4 << 3 << 8LL << 3 << "";
        QTest::newRow("a to f, 4 a page: page 2 ends with the CR LF")
            << letters << 4 << 2 << 8LL << 3 << "ef\r\n";
        QTest::newRow("empty file has one empty page")
            << QByteArray() << 6000 << 1 << 0LL << 1 << "";
        QTest::newRow("page 0 shows page 1") << letters << 3 << 0 << 8LL << 3 << "abc";
        QTest::newRow("negative page shows page 1") << letters << 3 << -7 << 8LL << 3 << "abc";
        QTest::newRow("lowest page shows page 1") << letters << 3 << kMinInt << 8LL << 3 << "abc";
        // The page would start at (2147483647 - 1) * 2147483647, about 4.6e18, which overflows 32
        // bits but fits in 64. A start computed too narrowly could wrap back into the text instead
        // of giving an empty page.
        QTest::newRow("highest page at the widest page is empty")
            << letters << kMaxInt << kMaxInt << 8LL << 1 << "";
        QTest::newRow("highest page of one unit is empty")
            << letters << 1 << kMaxInt << 8LL << 9 << "";
        // Pages are cut by units alone, so a CR LF may be split between two pages. Keeping the
        // pair together would shift the start of every later page and break the page count.
        QTest::newRow("page ends between CR and LF")
            << QByteArray("ab\r\ncd") << 3 << 1 << 8LL << 3 << "ab\r";
        QTest::newRow("next page begins with the LF")
            << QByteArray("ab\r\ncd") << 3 << 2 << 8LL << 3 << "\ncd";
        // The added LF counts as a unit of its own: "ab\rcd" becomes "ab\r\ncd\r\n", and page 2
        // starts at unit 3, which is that LF and has no byte of its own in the file.
        QTest::newRow("page ends between a lone CR and its added LF")
            << QByteArray("ab\rcd") << 3 << 2 << 8LL << 3 << "\ncd";
        // Below 1 a page holds 6000 units, as with the fallback of "Words".
        const QByteArray long7000(7000, 'a');
        QTest::newRow("zero words: page 1 holds 6000 units")
            << long7000 << 0 << 1 << 7002LL << 2 << QString(6000, u'a');
        // 7000 letters and the added CR LF make 7002 units, so page 2 holds the 1002 left after
        // 6000.
        QTest::newRow("negative words: page 2 holds the rest")
            << long7000 << -3 << 2 << 7002LL << 2 << QString(1000, u'a') + "\r\n";
        QTest::newRow("lowest words: page 3 lies beyond the end")
            << long7000 << kMinInt << 3 << 7002LL << 2 << "";
        QTest::newRow("zero words on a short text: one page")
            << QByteArray("ab\ncd") << 0 << 1 << 8LL << 1 << "ab\r\ncd\r\n";
        QTest::newRow("zero words on an empty file") << QByteArray() << 0 << 1 << 0LL << 1 << "";
    }

    void paging()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint32, wordsPerPage);
        QFETCH(qint32, page);
        const QString path = fileWith(file);
        // A chunk of 1 puts a boundary between any two bytes, so state such as a pending CR has to
        // survive from one chunk to the next. The expected values are the same for both sizes.
        for (const qsizetype chunk : {qsizetype(1), kReadChunkBytes}) {
            const TextPage loaded = loadPage(path, page, wordsPerPage, chunk, countBlocks);
            QTEST(loaded.length, "length");
            QTEST(loaded.pageCount, "pageCount");
            QTEST(loaded.text, "text");
        }
    }

    void normalising_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");

        // A CR followed by LF is one line end; any other CR or LF is one by itself. That is why LF
        // CR gives two, and why CR CR LF gives two: the first CR stands alone and the second takes
        // the LF.
        QTest::newRow("CR LF stays one line end") << QByteArray("a\r\nb\r\n") << "a\r\nb\r\n";
        QTest::newRow("lone CR becomes CR LF") << QByteArray("a\rb") << "a\r\nb\r\n";
        QTest::newRow("lone LF becomes CR LF") << QByteArray("a\nb") << "a\r\nb\r\n";
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "a\r\n\r\nb\r\n";
        QTest::newRow("CR CR LF is two line ends") << QByteArray("\r\r\n") << "\r\n\r\n";
        QTest::newRow("text ending in CR gets no more") << QByteArray("a\r") << "a\r\n";
        QTest::newRow("text ending in LF gets no more") << QByteArray("a\n") << "a\r\n";
        // The size is passed because QByteArray would otherwise stop at the first NUL of the
        // literal and the bytes after it would never reach the file.
        QTest::newRow("the first NUL ends the text") << QByteArray("ab\0cd\n", 6) << "ab\r\n";
        QTest::newRow("a NUL after a line end adds nothing")
            << QByteArray("ab\n\0cd", 6) << "ab\r\n";
        QTest::newRow("a file starting with NUL is empty") << QByteArray("\0abc", 4) << "";
        QTest::newRow("line ends alone") << QByteArray("\n\n") << "\r\n\r\n";
    }

    void normalising()
    {
        QFETCH(QByteArray, file);
        // Each of these texts is far shorter than 6000 units, so page 1 holds all of it.
        QTEST(loadPage(fileWith(file), 1, 6000).text, "text");
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");

        const QString fffd(QChar(0xFFFD));
        QTest::newRow("GBK pairs") << QByteArray("\xC4\xE3\xBA\xC3") << u"你好\r\n"_s;
        QTest::newRow("GBK 0x80 is the euro sign") << QByteArray("\x80") << u"€\r\n"_s;
        // The literal is split because a hex escape takes every hex digit that follows; "\xFFa"
        // would be read as one escape. The same split appears wherever a letter or digit of that
        // kind follows an escaped byte.
        QTest::newRow("GBK 0xFF is invalid") << QByteArray("\xFF"
                                                           "a")
                                             << fffd + "a\r\n";
        // Only the lead becomes U+FFFD; the byte after it is read afresh. So C4 30 E3 gives a
        // mark, "0", and a second mark for the E3 that has nothing to pair with. Swallowing the
        // second byte would lose text or, before a line end, join two lines.
        QTest::newRow("GBK lead before a non-trail stands alone") << QByteArray("\xC4"
                                                                                "0\xE3")
                                                                  << fffd + "0" + fffd + "\r\n";
        QTest::newRow("GBK lead before DEL stands alone")
            << QByteArray("\xC4\x7F") << fffd + "\x7F\r\n";
        QTest::newRow("GBK lead before a line end stands alone")
            << QByteArray("\xC4\n\xC4\xE3") << fffd + u"\r\n你\r\n"_s;
        QTest::newRow("GBK lone lead at the end")
            << QByteArray("\xC4\xE3\xC4") << u"你"_s + fffd + "\r\n";
        QTest::newRow("GBK lead before NUL") << QByteArray("\xC4\0\xE3", 3) << fffd + "\r\n";
        QTest::newRow("GBK trail 0x80 pairs")
            << QByteArray("\x81\x80") << qtGbk("\x81\x80") + "\r\n";
        // Pairing goes from left to right: C4 C4 is the first pair and C4 61 the second, since the
        // letter a is a valid GBK trail. A reader that enters the run in the middle must find out
        // which leads are already taken.
        QTest::newRow("GBK run of leads pairs from its start") << QByteArray("\xC4\xC4\xC4"
                                                                             "a")
                                                               << qtGbk("\xC4\xC4") +
                                                                      qtGbk("\xC4"
                                                                            "a") +
                                                                      "\r\n";
        QTest::newRow("GB18030 four bytes in the BMP")
            << QByteArray("\x81\x30\x81\x30\x81\x35\xF4\x37") << u"\u0080\uE7C7\r\n"_s;
        // The four bytes are digits of a number counted from 90 30 81 30, which is U+10000. For 95
        // 32 82 36 that is 5 * 12600 + 2 * 1260 + 1 * 10 + 6 = 65536, hence U+20000. The second
        // sequence gives 1048575, hence U+10FFFF, the last code point.
        QTest::newRow("GB18030 four bytes beyond the BMP give a surrogate pair")
            << QByteArray("\x95\x32\x82\x36\xE3\x32\x9A\x35") << u"\U00020000\U0010FFFF\r\n"_s;
        // 84 31 A4 39 stands for U+FFFF, so this sequence is one past the end of the BMP range and
        // has no character. The reading falls back to single leads: mark, "1", mark, "0".
        QTest::newRow("GB18030 four bytes with no character: the lead stands alone")
            << QByteArray("\x84\x31\xA5\x30") << fffd + "1" + fffd + "0\r\n";
        QTest::newRow("GB18030 sequence cut by the text's end")
            << QByteArray("\x81\x30\x81") << fffd + "0" + fffd + "\r\n";
        QTest::newRow("GB18030 lead and digit before a line end")
            << QByteArray("\x81\x30\n") << fffd + "0\r\n";
        QTest::newRow("UTF-8 Chinese") << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD") << u"你好\r\n"_s;
        QTest::newRow("UTF-8 four bytes give a surrogate pair")
            << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600\r\n"_s;
        // Flaws in the first 64 KiB would make the text GBK; these follow a valid window.
        const QByteArray window = kNi.repeated(kNiInWindow + 1);
        // 21846 characters of three bytes are 65538 bytes, two more than the 65536 that decide the
        // code page. The flaw after them can't turn the choice to GBK any more and shows how UTF-8
        // itself marks it.
        const QString ni = u"你"_s.repeated(kNiInWindow + 1);
        QTest::newRow("UTF-8 cut sequence gives one mark a byte") << window + "\xE4\xBD"
                                                                              "a"
                                                                  << ni + fffd + fffd + "a\r\n";
        QTest::newRow("UTF-8 stray continuation") << window + "\xA0" << ni + fffd + "\r\n";
        QTest::newRow("UTF-8 overlong form") << window + "\xC0\x80" << ni + fffd + fffd + "\r\n";
        // ED A0 80 has the shape of a three-byte sequence but would encode U+D800. Each of its
        // bytes gets a mark, as with the overlong form, so the number of marks equals the number
        // of rejected bytes.
        QTest::newRow("UTF-8 surrogate code")
            << window + "\xED\xA0\x80" << ni + fffd + fffd + fffd + "\r\n";
        QTest::newRow("UTF-8 beyond U+10FFFF")
            << window + "\xF4\x90\x80\x80" << ni + fffd + fffd + fffd + fffd + "\r\n";
        QTest::newRow("UTF-8 lone lead at the end")
            << window + "\xF0\x9F" << ni + fffd + fffd + "\r\n";
        // The mark is no part of the text; UTF-16 keeps every rule in its own units.
        QTest::newRow("UTF-16 with a BOM, little end first") << QByteArray("\xFF\xFE"
                                                                           "a\0b\0",
                                                                           6)
                                                             << u"ab\r\n"_s;
        QTest::newRow("UTF-16 with a BOM, big end first")
            << QByteArray("\xFE\xFF\0a\0b", 6) << u"ab\r\n"_s;
        QTest::newRow("UTF-8 with a BOM") << QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0") << u"你\r\n"_s;
        // Only at the file's start is EF BB BF a mark; inside the text it is U+FEFF, shown.
        QTest::newRow("UTF-8 mark inside the text is U+FEFF, valid to the NUL")
            << QByteArray("xx\xEF\xBB\xBFxxxx9\0\xE7\xE7\xE7\xE7xx\r\n", 19)
            << u"xx\uFEFFxxxx9\r\n"_s;
        QTest::newRow("UTF-8 mark after a mark is U+FEFF")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xE4\xBD\xA0") << u"\uFEFF你\r\n"_s;
        // A mark alone leaves an empty text, and an empty text gets no CR LF added; the same holds
        // for an empty file.
        QTest::newRow("UTF-8 BOM alone") << QByteArray("\xEF\xBB\xBF") << QString();
        QTest::newRow("UTF-16 BOM alone") << QByteArray("\xFF\xFE") << QString();
        QTest::newRow("UTF-16LE Chinese and a pair")
            << QByteArray("\xFF\xFE\x60\x4F\x3D\xD8\x00\xDE", 8) << u"你\U0001F600\r\n"_s;
        QTest::newRow("UTF-16BE Chinese and a pair")
            << QByteArray("\xFE\xFF\x4F\x60\xD8\x3D\xDE\x00", 8) << u"你\U0001F600\r\n"_s;
        QTest::newRow("UTF-16 line ends in units") << QByteArray("\xFF\xFE"
                                                                 "a\0\r\0\n\0b\0\n\0\r\0c\0\r\0",
                                                                 18)
                                                   << u"a\r\nb\r\n\r\nc\r\n"_s;
        // 0A 4E and 0D 4E are U+4E0A and U+4E0D with the little end first. A search for line ends
        // byte by byte would break both characters apart.
        QTest::newRow("UTF-16 a byte 0A in a unit is no line end")
            << QByteArray("\xFF\xFE\x0A\x4E\x0D\x4E", 6) << u"上不\r\n"_s;
        QTest::newRow("UTF-16 ends at a NUL unit, not at a zero byte")
            << QByteArray("\xFF\xFE\x00\x4E"
                          "a\0\0\0b\0",
                          10)
            << u"一a\r\n"_s;
        // Only the unpaired surrogate is replaced. The unit after it is kept and read on its own,
        // as with a GBK lead before a byte that can't be its trail.
        QTest::newRow("UTF-16 lone high surrogate") << QByteArray("\xFF\xFE\x3D\xD8"
                                                                  "a\0",
                                                                  6)
                                                    << fffd + u"a\r\n"_s;
        QTest::newRow("UTF-16 lone low surrogate")
            << QByteArray("\xFE\xFF\xDE\x00\0a", 6) << fffd + u"a\r\n"_s;
        QTest::newRow("UTF-16 high surrogate at the end") << QByteArray("\xFF\xFE"
                                                                        "a\0\x3D\xD8",
                                                                        6)
                                                          << u"a"_s + fffd + "\r\n";
        // Two separate faults give two marks: the high surrogate has no partner, and the last byte
        // is half a unit.
        QTest::newRow("UTF-16 high surrogate and an odd last byte")
            << QByteArray("\xFF\xFE\x3D\xD8\x00", 5) << fffd + fffd + "\r\n";
        QTest::newRow("UTF-16 odd last byte")
            << QByteArray("\xFE\xFF\0a\0", 5) << u"a"_s + fffd + "\r\n";
    }

    void decoding()
    {
        QFETCH(QByteArray, file);
        const QString path = fileWith(file);
        // The page size of kMaxInt puts the whole text on page 1, so the comparison covers all of
        // it. With a chunk of 1 each sequence of several bytes, and each UTF-16 unit, is split
        // between chunks.
        for (const qsizetype chunk : {qsizetype(1), kReadChunkBytes})
            QTEST(loadPage(path, 1, kMaxInt, chunk, countBlocks).text, "text");
    }

    // A code page chosen by hand reads the file whatever the rule would say; only that code
    // page's own mark is skipped.
    void chosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text");
        const QString fffd(QChar(0xFFFD));
        const QByteArray fourBytes("\x81\x30\x81\x30");
        // In this code page 0x30 is no trail, so each 81 stands alone and each 30 is a plain "0".
        // The GB18030 row reads the same four bytes as the single character U+0080.
        QTest::newRow("GBK reads no four-byte sequence")
            << fourBytes << TextEncoding::Cp936 << fffd + "0" + fffd + "0\r\n";
        QTest::newRow("GBK keeps 0x80 and pairs")
            << QByteArray("\x80\xC4\xE3") << TextEncoding::Cp936 << u"€你\r\n"_s;
        QTest::newRow("GB18030 reads it") << fourBytes << TextEncoding::Gbk << u"\u0080\r\n"_s;
        // Long enough for the block counter, the sequences at every place in a block.
        QTest::newRow("GBK reads no four-byte sequence across blocks")
            << (QByteArray("\xC4\xE3").repeated(37) + fourBytes).repeated(9) << TextEncoding::Cp936
            << (u"你"_s.repeated(37) + fffd + "0" + fffd + "0").repeated(9) + "\r\n";
        // C4 and E3 each announce a longer sequence, but the byte that follows is no continuation,
        // so each gets its own mark. E4 BD A0 is then read whole.
        QTest::newRow("UTF-8 over bytes the rule reads as GBK")
            << QByteArray("\xC4\xE3\xE4\xBD\xA0") << TextEncoding::Utf8
            << fffd + fffd + u"你\r\n"_s;
        QTest::newRow("UTF-16BE without a mark")
            << QByteArray("\x4F\x60\0a", 4) << TextEncoding::Utf16Be << u"你a\r\n"_s;
        QTest::newRow("UTF-16LE skips its own mark")
            << QByteArray("\xFF\xFE\x60\x4F", 4) << TextEncoding::Utf16Le << u"你\r\n"_s;
        // Read with the little end first, FE FF is the unit U+FFFE. It is not the mark of this
        // code page, so it stays in the text.
        QTest::newRow("UTF-16LE over a big-endian mark reads it as a character")
            << QByteArray("\xFE\xFF\x60\x4F", 4) << TextEncoding::Utf16Le << u"\uFFFE你\r\n"_s;
        // EF BB forms a pair, which leaves BF as a lead before the line end; it gets a mark and
        // the LF still becomes CR LF.
        QTest::newRow("GBK over a UTF-8 mark reads its bytes")
            << QByteArray("\xEF\xBB\xBF\n") << TextEncoding::Cp936
            << qtGbk("\xEF\xBB") + fffd + "\r\n";
    }

    void chosenEncoding()
    {
        QFETCH(QByteArray, file);
        QFETCH(TextEncoding, encoding);
        const QString path = fileWith(file);
        QTEST(loadPage(path, 1, kMaxInt, encoding).text, "text");
        // The same in parts, each edge inside the text.
        for (qint64 edge = 1; edge < file.size(); ++edge) {
            // One edge at each offset from 1 to size - 1 cuts every sequence, surrogate pair and
            // mark at every place inside it. The parts joined must still give the text of the
            // uncut read.
            PassOptions options;
            options.encoding = encoding;
            options.partEdges = {edge};
            QTEST(loadPage(path, 1, kMaxInt, options).text, "text");
        }
    }

    // The code page is chosen on the 64 KiB from the first byte of 0x80 or above.
    void decisionWindow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("ending");

        const QByteArray window = kNi.repeated(kNiInWindow);
        const QString fffd(QChar(0xFFFD));
        // The window starts at the first E4, not at "abc". The characters fill 21845 * 3 = 65535
        // bytes, so FF is byte 65536, the last one that counts. In the next row an x takes that
        // place and FF no longer matters.
        QTest::newRow("invalid byte in the window's last byte: GBK")
            << "abc" + window + "\xFF" << false << fffd + "\r\n";
        QTest::newRow("invalid byte just past the window: UTF-8")
            << "abc" + window + "x\xFF" << true << "x" + fffd + "\r\n";
        QTest::newRow("sequence cut by the window's edge counts as valid")
            << "abc" + window +
                   "\xE4"
                   "x"
            << true << fffd + "x\r\n";
        // Here the text ends before the window is full, so the unfinished E4 BD counts as a flaw.
        // As GBK the bytes pair up as E4 BD, A0 E4, and a last BD alone, which gives the mark at
        // the end.
        QTest::newRow("sequence cut by the text's end reads GBK")
            << "abc" + kNi + "\xE4\xBD" << false << fffd + "\r\n";
        QTest::newRow("a NUL ends the window with the text")
            << "abc" + kNi + QByteArray("\0\xFF", 2) << true << u"你\r\n"_s;
        // The E4 BD before the NUL is an unfinished UTF-8 sequence, so the text is GBK. The long
        // Big5 run lies behind the end of the text and must have no say in the choice.
        QTest::newRow("Big5 after the NUL does not make the text Big5")
            << "abc\xE4\xBD" + QByteArray(1, '\0') +
                   QStringEncoder("Big5").encode(kTraditional.repeated(200))
            << false << qtGbk("\xE4\xBD") + "\r\n";
        QTest::newRow("a long ASCII start does not move the window: GBK")
            << QByteArray(100000, 'a') + window + "\xFF" << false << fffd + "\r\n";
        QTest::newRow("a long ASCII start does not move the window: UTF-8")
            << QByteArray(100000, 'a') + window + "x\xFF" << true << "x" + fffd + "\r\n";
        // 16383 * 4 + 3 = 65535 bytes come before FF, which makes it the last byte of the window.
        // If each CR were counted as the two units it becomes, the window would end long before FF
        // and the text would pass as UTF-8.
        QTest::newRow("lone CRs count one byte each in the window")
            << "abc" + (kNi + "\r").repeated(16383) + kNi + "\xFF" << false << fffd + "\r\n";
    }

    void decisionWindow()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, utf8);
        QFETCH(QString, ending);
        const QString path = fileWith(file);
        // 7 is no multiple of 3, so chunk edges fall at each place within the three-byte
        // characters.
        for (const qsizetype chunk : {qsizetype(7), kReadChunkBytes}) {
            const QString text = loadPage(path, 1, kMaxInt, chunk, countBlocks).text;
            const QString first = utf8 ? u"你"_s : qtGbk("\xE4\xBD");
            // Everything before the first E4 is ASCII without line ends, so its byte offset is
            // also its offset in the text. The character there tells the code pages apart: UTF-8
            // takes E4 BD A0 as one character, GBK takes E4 BD as a pair.
            QCOMPARE(text.mid(file.indexOf('\xE4'), 1), first);
            QVERIFY2(text.endsWith(ending), qPrintable(text.right(8)));
        }
    }

    void unopenableFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("reason");

        // Creating the file and removing it again gives a path that is well formed and in an
        // existing directory, so that the missing file is the only reason to fail.
        const QString vanished = fileWith("gone");
        QFile::remove(vanished);
        const QString notADirectory = fileWith("a file") + QStringLiteral("/inner.txt");
        QTest::newRow("a directory") << m_dir.path() << EISDIR;
        QTest::newRow("a vanished file") << vanished << ENOENT;
        QTest::newRow("a file standing where a directory must be") << notADirectory << ENOTDIR;
        // The name has 304 characters, more than the 255 bytes that common file systems allow.
        QTest::newRow("a name too long")
            << m_dir.filePath(QString(300, u'a') + ".txt") << ENAMETOOLONG;
    }

    void unopenableFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, reason);
        QVERIFY(!isExistingFile(path));
        // The expected reason comes from qt_error_string with the same error number, so the test
        // doesn't depend on how the system words it. The error number must survive until the
        // message is built.
        QCOMPARE(errorText([&] { loadPage(path, 1, 6000); }),
                 QStringLiteral("Cannot open file \"%1\". %2")
                     .arg(QFileInfo(path).absoluteFilePath(), qt_error_string(reason)));
    }

    void relativePathIsNamedInFull()
    {
        const QString path = fileWith("text");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const QString missing = QStringLiteral("missing.txt");
        const QString error = errorText([&] { loadPage(missing, 1, 6000); });
        // The directory is restored before the check because QVERIFY2 leaves the function on
        // failure, and the tests after it would then run in the wrong directory.
        QDir::setCurrent(previous);
        QVERIFY2(error.startsWith(
                     QStringLiteral("Cannot open file \"%1/missing.txt\". ").arg(m_dir.path())),
                 qPrintable(error));
        QCOMPARE(loadPage(path, 1, 6000).text, u"text\r\n"_s);
    }

    void readFailureIsReported()
    {
        // The kernel answers a read of the unmapped first page of memory with an I/O error.
        const QString memory = QStringLiteral("/proc/self/mem");
        if (!isExistingFile(memory))
            QSKIP("no process memory file here");
        // Opening this file succeeds and only reading fails, so the message has to begin with
        // "Cannot read" and not with "Cannot open".
        QCOMPARE(errorText([&] { loadPage(memory, 1, 6000); }),
                 QStringLiteral("Cannot read file \"%1\". %2").arg(memory, qt_error_string(EIO)));
    }

    void hostileBytes_data()
    {
        QTest::addColumn<QByteArray>("file");

        // The factor 37 shares no divisor with 255, so each round holds every value from 1 to 255
        // once, in scattered order; the + 1 keeps NUL out. For byte 1 in round 0 the value is 38.
        // The 300 rounds give 76500 bytes, more than the decision window.
        QByteArray everyByte;
        for (int round = 0; round < 300; ++round) {
            for (int byte = 1; byte < 256; ++byte)
                everyByte += char((byte * 37 + round) % 255 + 1);
        }
        QTest::newRow("binary without NUL") << everyByte;
        QTest::newRow("only high bytes") << QByteArray(5000, '\xFF');
        QTest::newRow("only leads") << QByteArray(5001, '\xC4');
        QTest::newRow("only CRs") << QByteArray(4099, '\r');
        // Next to each other the pairs join differently: the first LF stands alone, each CR then
        // takes the LF of the next pair, and the last CR stands alone. That makes 3001 line ends,
        // not 6000.
        QTest::newRow("only LF CR pairs") << QByteArray("\n\r").repeated(3000);
        QTest::newRow("stray continuations") << QByteArray(4000, '\xBF');
        // Each group is 64 bytes with the lead last, so its trail is the first byte of the next
        // group. The E3 at the end completes the last pair.
        QTest::newRow("lead at every block end")
            << (QByteArray(63, 'a') + "\xC4").repeated(100) + "\xE3";
    }

    // Whatever the bytes, the pages put together give the whole text.
    void hostileBytes()
    {
        QFETCH(QByteArray, file);
        const QString path = fileWith(file);
        const QString expected = referenceText(file);
        const TextPage whole = loadPage(path, 1, kMaxInt);
        QCOMPARE(whole.length, qint64(expected.size()));
        QCOMPARE(whole.text, expected);
        QString joined;
        // 997 is a prime, so page edges drift against blocks of a round size, and the chunk of 61
        // moves against both. Joining the pages shows any unit lost or doubled at an edge.
        const qint32 wordsPerPage = 997;
        const qint32 pages = loadPage(path, 1, wordsPerPage).pageCount;
        for (qint32 page = 1; page <= pages; ++page)
            joined += loadPage(path, page, wordsPerPage, 61, countBlocks).text;
        QCOMPARE(joined, expected);
    }

    // What is not a regular file never holds the reader back and never reads without end.
    void nonRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("text");

        // Opening a pipe for reading normally waits until a writer comes. This row would hang, not
        // fail, if the reader waited that way.
        QTest::newRow("a pipe with no writer reads as an empty text") << "idle pipe" << 0LL << "";
        QTest::newRow("a pipe whose writer stays reads what is there, at once")
            << "live pipe" << 5LL << "abc\r\n";
        // 4096 bytes are 2048 lines of "y\n", and each becomes three units, hence 2048 * 3 = 6144.
        // The text is the first page of 6 units.
        QTest::newRow("a pipe holding more than the bound is read only so far")
            << "full pipe" << kPipeBound / 2 * 3 << "y\r\ny\r\n";
        QTest::newRow("a device of endless NULs is an empty text") << "zeros" << 0LL << "";
    }

    void nonRegularFiles()
    {
        QFETCH(QString, kind);
        QString path = QStringLiteral("/dev/zero");
        int writerEnd = -1;
        if (kind != QLatin1String("zeros")) {
            path = m_dir.filePath(kind + QStringLiteral(".txt"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        if (kind.endsWith(QLatin1String("pipe")) && kind != QLatin1String("idle pipe")) {
            // Read and write ends at once: the pipe then has a writer that never closes it.
            writerEnd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writerEnd >= 0);
        }
        if (kind == QLatin1String("live pipe"))
            QCOMPARE(::write(writerEnd, "abc\n", 4), 4);
        // A pipe holds 64 KiB, all there at once as from a writer that never stops; the bound
        // is set below that.
        const QByteArray lines = QByteArray("y\n").repeated(kPipeBound);
        // The write must put more than the bound into the pipe, here up to 8192 bytes, or the row
        // would not show that reading stops at the bound.
        if (kind == QLatin1String("full pipe"))
            QVERIFY(::write(writerEnd, lines.data(), size_t(lines.size())) > kPipeBound);
        PassOptions options;
        options.streamBytes = kPipeBound;
        const TextPage loaded = loadPage(path, 1, 6, options);
        // The write end stays open during the load so that the reader never sees the end of the
        // stream. It is closed before the comparisons because a failed one leaves the function at
        // once.
        if (writerEnd >= 0)
            ::close(writerEnd);
        QTEST(loaded.length, "length");
        QTEST(loaded.text, "text");
    }

    // A file large enough to be cut into equal parts reads as in one pass.
    void partsReadAsOnePass_data()
    {
        QTest::addColumn<QByteArray>("file");

        // One repeat mixes two-byte and four-byte sequences with lone CRs, and the LF after 97 of
        // them turns the last CR into a CR LF. A round is 97 * 12 + 1 = 1165 bytes, an odd number,
        // so cuts at round offsets fall at varying places in the pattern.
        QByteArray gbk;
        while (gbk.size() < 2 * kMinPartBytes + 4096)
            gbk += QByteArray("\xC4\xE3\xBA\xC3\x81\x30\x81\x30 ab\r").repeated(97) + "\n";
        QByteArray utf8 = kNi;
        while (utf8.size() < 2 * kMinPartBytes + 4096)
            utf8 += (kNi.repeated(61) + "\xF0\x9F\x98\x80\r\n").repeated(31) + "\r";
        QTest::newRow("GBK and GB18030") << gbk;
        QTest::newRow("UTF-8") << utf8;
        // The NUL goes into a copy, so that the next row starts again from the unchanged bytes.
        QTest::newRow("a NUL in the last part ends the text there")
            << QByteArray(gbk).insert(gbk.size() - 5000, '\0');
        QTest::newRow("a NUL in the first part ends the text before the others")
            << QByteArray(gbk).insert(5000, '\0');
    }

    void partsReadAsOnePass()
    {
        QFETCH(QByteArray, file);
        const QString path = fileWith(file);
        const qint32 pages = loadPage(path, 1, 6000, kReadChunkBytes, countBlocks).pageCount;
        PassOptions inParts;
        inParts.maxParts = 3;
        // The pages chosen lie at the start, around the middle and at the end. With the NUL at
        // byte 5000 the text has one page, so the list becomes 1, 2, 0, 1, 0, 1: page 2 is empty
        // and page 0 shows page 1, and both ways of reading must agree on that too.
        for (const qint32 page : {1, 2, pages / 2, pages / 2 + 1, pages - 1, pages}) {
            const TextPage one = loadPage(path, page, 6000, kReadChunkBytes, countBlocks);
            const TextPage parts = loadPage(path, page, 6000, inParts);
            QCOMPARE(parts.length, one.length);
            QCOMPARE(parts.pageCount, pages);
            QCOMPARE(parts.text, one.text);
        }
    }

    // The same path is loaded before and after a rewrite; a result kept from the first load under
    // that path would show as the old text.
    void changedFileIsReadAfresh()
    {
        const QString path = fileWith("abc");
        QCOMPARE(loadPage(path, 1, 6000).length, 5LL);
        QVERIFY(writeBytes(path, "abcdef\n"));
        QCOMPARE(loadPage(path, 1, 6000).text, u"abcdef\r\n"_s);
    }
};

// The main function made here needs no display. The moc output is included below because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPageEngine)
#include "tst_pageengine.moc"

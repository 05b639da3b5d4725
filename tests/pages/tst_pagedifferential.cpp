/*
 * Builds byte texts in GBK, GB18030, UTF-8, UTF-16 and Big5, some random and some laid out by
 * hand, and checks that loadPage gives the same length, page count and text as a plain reference.
 * A seeded generator and fixed byte patterns supply the files. Each test slot then hands its file
 * to one shared helper, which writes it to disk and repeats the comparison over block counters,
 * chunk sizes, page sizes, pages and part edges. The helper writes to the same path in one
 * temporary directory, so the directory must be valid before any other slot runs. A failed check
 * carries a label that names the seed or data row with the settings in use, which is enough to
 * find the case again.
 */
#include "pages/pagereading.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// The values index a Weights array, so their order must match the order of the numbers in each
// weight table. PieceKinds has to stay last, because it is the size of that array and not a piece
// to draw.
enum Piece
{
    Ascii,
    LineEnd,
    GbkPair,
    Utf8Chinese,
    Utf8Other,
    Invalid,
    FourBytes,
    Nul,
    PieceKinds
};

using Weights = std::array<int, PieceKinds>;

QByteArray utf8Of(char32_t code)
{
    return QString::fromUcs4(&code, 1).toUtf8();
}

// The four-byte GB18030 sequence of a linear index: 0 is 0x81308130, 189000 is 0x90308130.
QByteArray fourBytesOf(int index)
{
    // The index is split into mixed-radix digits: 10 for the last byte, 126 for the third, 10 for
    // the second, so a step of the first byte is worth 12600. Index 189000 gives 189000 / 12600 =
    // 15 with nothing left over, hence 0x81 + 15 = 0x90 and then 30 81 30. The highest index,
    // 1587599, gives 125 and a first byte of 0xFE.
    const char bytes[] = {char(0x81 + index / 12600), char(0x30 + index / 1260 % 10),
                          char(0x81 + index / 10 % 126), char(0x30 + index % 10)};
    // The array has no terminating NUL, so the length must be passed.
    return QByteArray(bytes, 4);
}

// Draws all its choices from one seeded generator, so a text depends on the seed and on every draw
// made before it. Adding, dropping or reordering a draw changes everything that follows for that
// seed.
class TextMaker final
{
public:
    explicit TextMaker(quint32 seed) : m_random(seed) {}

    // The bound itself is never returned, so it can be an array's length.
    int below(int bound) { return int(m_random.bounded(bound)); }
    // Both ends are included, hence the + 1: between(2, 3) gives 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }

    // The size is a lower limit: the last piece is added whole and may run past it. A size of 0
    // gives an empty text.
    QByteArray text(qsizetype size, const Weights &weights)
    {
        QByteArray bytes;
        // Weights are relative and need not add up to 100; those of kGbk add up to 108.
        const int total = std::accumulate(weights.begin(), weights.end(), 0);
        while (bytes.size() < size) {
            int pick = below(total);
            int kind = 0;
            // Walks the weights until the pick falls inside one. With kGbk a pick of 40 loses 30
            // for Ascii and 6 for LineEnd, and the 4 left is below 60, so the kind is GbkPair. A
            // weight of 0 is stepped over, and since the pick is below the total the walk ends
            // inside the array.
            while (pick >= weights[kind])
                pick -= weights[kind++];
            bytes += piece(Piece(kind));
        }
        return bytes;
    }

    // UTF-16 of about size bytes after its mark: Chinese, ASCII, line ends, pairs, lone
    // surrogates, units that hold a line end's or a NUL's byte, a NUL unit now and then when
    // nulWeight is above 0, and sometimes an odd last byte.
    QByteArray utf16(qsizetype size, bool bigEndian, int nulWeight)
    {
        // Neither byte of the mark is zero, so the constructor that stops at a NUL takes both.
        QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
        // Writes one 16-bit unit as two bytes in the chosen order, so the rest of the method can
        // deal in unit values alone.
        const auto put = [&](int unit) {
            const char high = char(unit >> 8);
            const char low = char(unit & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        };
        // The -1 marks a line end of one unit. It cannot be mistaken for a unit, and the loop that
        // writes them skips it.
        static const int lineEnds[][2] = {{'\r', -1}, {'\n', -1}, {'\r', '\n'}, {'\n', '\r'}};
        // Whole units of which one byte equals CR, LF or NUL, such as 0x4E0A. Code that looks at
        // single bytes instead of units would take them for a line end or the end of the text.
        static const int lookAlikes[] = {0x4E0A, 0x4E0D, 0x0D4E, 0x0A00, 0x4E00, 0x0030, 0x2020};
        while (bytes.size() < size) {
            // The limits below are running totals out of 100, so 40 in 100 units are Chinese, 20
            // ASCII, and so on. Only a positive nulWeight lets the pick reach 100 or more: with a
            // weight of 2, two picks in 102 give a NUL unit.
            const int pick = below(100 + nulWeight);
            if (pick < 40) {
                put(between(0x4E00, 0x9FFF));
            } else if (pick < 60) {
                put(between(0x20, 0x7E));
            } else if (pick < 72) {
                for (const int unit : lineEnds[below(4)]) {
                    if (unit >= 0)
                        put(unit);
                }
            } else if (pick < 82) {
                put(between(0xD800, 0xDBFF));
                put(between(0xDC00, 0xDFFF));
            } else if (pick < 88) {
                // A surrogate written here may still meet a matching one from the next or previous
                // round and form a pair with it.
                put(between(0xD800, 0xDFFF));
            } else if (pick < 100) {
                put(lookAlikes[below(7)]);
            } else {
                put(0);
            }
        }
        // The mark and the units keep the size even up to here, so this one byte, added one time
        // in four, is half a unit at the end.
        if (below(4) == 0)
            bytes += char(between(0, 0xFF));
        return bytes;
    }

private:
    QByteArray piece(Piece kind)
    {
        static const char *const lineEnds[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n"};
        // None of these is valid UTF-8 by itself, but one that stops short can be completed by the
        // piece after it: C4 followed by 80 is a valid two-byte character.
        static const char *const flaws[] = {"\xC0\x80",
                                            "\xED\xA0\x80",
                                            "\xF4\x90\x80\x80",
                                            "\xE0\x80\xBF",
                                            "\xF0\x80\x80\x80",
                                            "\xE4\xBD",
                                            "\xF0\x9F\x98",
                                            "\xBF",
                                            "\xFF",
                                            "\xC4",
                                            "\x80"};
        switch (kind) {
        case Ascii:
            // One random character repeated 1 to 12 times, which shifts what follows by odd and
            // even distances.
            return QByteArray(between(1, 12), char(between(0x20, 0x7E)));
        case LineEnd:
            return lineEnds[below(5)];
        case GbkPair: {
            // Skips 0x7F, which is no trail byte in GBK: the draw covers 0x40 to 0xFD, and values
            // from 0x7F up move by one. So 0x7E stays, 0x7F becomes 0x80 and 0xFD becomes 0xFE.
            const int trail = between(0x40, 0xFD);
            return QByteArray(1, char(between(0x81, 0xFE))) +
                   char(trail >= 0x7F ? trail + 1 : trail);
        }
        case Utf8Chinese:
            return utf8Of(char32_t(between(0x4E00, 0x9FFF)));
        case Utf8Other: {
            // The ranges cover UTF-8 lengths of two, three and four bytes and leave out the
            // surrogates 0xD800 to 0xDFFF, which have no valid UTF-8 form. With them in, this
            // piece would no longer be valid text.
            static const std::pair<int, int> ranges[] = {{0x80, 0x7FF},      {0x800, 0xFFF},
                                                         {0xD000, 0xD7FF},   {0xE000, 0xFFFD},
                                                         {0x10000, 0x3FFFF}, {0x100000, 0x10FFFF}};
            const auto [low, high] = ranges[below(6)];
            return utf8Of(char32_t(between(low, high)));
        }
        case Invalid:
            return below(2) == 0 ? QByteArray(1, char(between(0x80, 0xFF)))
                                 : QByteArray(flaws[below(11)]);
        case FourBytes:
            // Two draws in five give a character of the BMP, one gives a character beyond it, one
            // gives a full sequence with no character, and one stops after two or three bytes.
            switch (below(5)) {
            case 0:
            case 1:
                return fourBytesOf(between(0, 39419));
            case 2:
                // Index 189000 stands for U+10000, so adding 0xFFFFF reaches U+10FFFF, the last
                // character there is.
                return fourBytesOf(between(189000, 189000 + 0xFFFFF));
            case 3:
                // The two gaps with no character: from just after the BMP's last index, 39419, to
                // just before 189000, and from just after U+10FFFF to the last index.
                return fourBytesOf(below(2) == 0 ? between(39420, 188999)
                                                 : between(189000 + 0x100000, 1587599));
            default:
                return fourBytesOf(between(0, 1587599)).left(between(2, 3));
            }
        // PieceKinds is never drawn; it is named so that the switch covers the whole enum. Both
        // cases leave the switch for the return below it.
        case Nul:
        case PieceKinds:
            break;
        }
        // The count and fill form is needed, since a QByteArray made from the literal "\0" would
        // be empty.
        return QByteArray(1, '\0');
    }

    QRandomGenerator m_random;
};

// The numbers stand in the order of Piece. This table has no UTF-8 pieces, but its flaws and
// four-byte sequences still break the run of pairs.
constexpr Weights kGbk = {30, 6, 60, 0, 0, 4, 8, 0};
// Holds only pieces that are valid UTF-8, so a text made from it is valid as a whole. Callers rely
// on that when they add flawed text after it.
constexpr Weights kUtf8 = {30, 6, 0, 55, 9, 0, 0, 0};
constexpr Weights kMixed = {20, 15, 20, 20, 10, 15, 5, 0};
constexpr Weights kLineEnds = {10, 60, 15, 10, 0, 5, 3, 0};
// The last weight makes about one piece in 106 a NUL, so some texts end early and others have
// none.
constexpr Weights kWithNul = {30, 10, 30, 20, 5, 5, 5, 1};

// Part edges where joins go wrong: between CR and LF, inside pairs, four-byte and UTF-8
// sequences, right before and after a NUL, and anywhere at all.
QList<qint64> awkwardEdges(const QByteArray &file, quint32 seed, int count)
{
    // A generator of its own keeps the edges a function of the file, seed and count alone, and
    // takes no draws from the TextMaker that made the file.
    QRandomGenerator random(seed);
    QList<qint64> awkward;
    // Starts at 1, because an edge at 0 would cut nothing off.
    for (qsizetype index = 1; index < file.size(); ++index) {
        const uchar byte = uchar(file[index]);
        const uchar before = uchar(file[index - 1]);
        if ((before == '\r' && byte == '\n') || byte == 0 || before == 0 || before >= 0x80)
            awkward.append(index);
    }
    QList<qint64> edges;
    // A file of 0 or 1 bytes has no inside to cut, so the list stays empty. Otherwise the edges
    // come in the order drawn, not sorted, and the same edge may appear twice.
    for (int edge = 0; edge < count && file.size() > 1; ++edge) {
        // Two edges in three come from the awkward places if there are any; the rest may fall
        // anywhere from 1 to size - 1.
        if (!awkward.isEmpty() && random.bounded(3) != 0)
            edges.append(awkward[random.bounded(awkward.size())]);
        else
            edges.append(1 + random.bounded(file.size() - 1));
    }
    return edges;
}

} // namespace

// The slots differ only in how they build a file and which settings they ask for; all checking is
// in compareWithReference. Its QVERIFY macros return from the helper alone, so a slot that calls
// it in a loop must ask whether the test has failed.
class TestPageDifferential final : public QObject
{
    Q_OBJECT

private:
    // Every asked page of the file, as the engine reads it with each block counter, in one
    // part and cut into parts at each set of edges, against the plain definition.
    void compareWithReference(const QByteArray &file, const QList<qsizetype> &chunks,
                              const QList<qint32> &wordCounts, const QList<qint32> &pages,
                              const QString &label, const QList<QList<qint64>> &cuts = {})
    {
        // Each call overwrites the same file, so only the newest text is on disk and the calls
        // must not overlap.
        const QString path = m_dir.filePath(QStringLiteral("novel.txt"));
        QVERIFY(writeBytes(path, file));
        const QString text = referenceText(file);
        const QList<BlockCounter> &counters = blockCounters();
        for (qsizetype counter = 0; counter < counters.size(); ++counter) {
            for (const qsizetype chunk : chunks) {
                for (const qint32 wordsPerPage : wordCounts) {
                    // A fresh copy for each page size, since the pages added below depend on that
                    // size's page count.
                    QList<qint32> asked = pages;
                    const qint32 count = referencePage(text, 1, wordsPerPage).pageCount;
                    // No pages given means every page from 0 to one past the last, but none above
                    // 60. With 3 pages that is 0, 1, 2, 3, 4.
                    if (asked.isEmpty()) {
                        for (qint32 page = 0; page <= qMin(count + 1, 60); ++page)
                            asked.append(page);
                    }
                    // The last page and the one after it are asked even when the caller's list or
                    // the limit of 60 leaves them out. Asking a page twice does no harm.
                    asked << count << count + 1;
                    for (const qint32 page : asked) {
                        const ReferencePage expected = referencePage(text, page, wordsPerPage);
                        // Parts cost threads: every other page is enough to meet each edge.
                        const qsizetype cutsHere = page % 2 == 0 || page >= count ? cuts.size() : 0;
                        // Round -1 reads with no edges and runs for every page, even when there
                        // are no cuts. With 5 pages, pages 0, 2, 4, 5 and 6 then take each cut
                        // too, while 1 and 3 do not.
                        for (qsizetype cut = -1; cut < cutsHere; ++cut) {
                            const PassOptions options{.chunkBytes = chunk,
                                                      .counter = counters[counter],
                                                      .maxParts = 1,
                                                      .partEdges =
                                                          cut < 0 ? QList<qint64>() : cuts[cut],
                                                      .streamBytes = kStreamBytes};
                            const TextPage loaded = loadPage(path, page, wordsPerPage, options);
                            // Built before the checks and kept in a variable, because QVERIFY2
                            // takes it as a plain character pointer.
                            const QByteArray where =
                                QStringLiteral(
                                    "%1, counter %2, chunk %3, %4 a page, page %5, cut %6")
                                    .arg(label)
                                    .arg(counter)
                                    .arg(chunk)
                                    .arg(wordsPerPage)
                                    .arg(page)
                                    .arg(cut)
                                    .toUtf8();
                            // Length and page count come first, so a wrong count is reported as
                            // such and not as a difference in text.
                            QVERIFY2(loaded.length == expected.length, where);
                            QVERIFY2(loaded.pageCount == expected.pageCount, where);
                            QVERIFY2(loaded.text == expected.text, where);
                        }
                    }
                }
            }
        }
    }

    // Removes the directory and the file in it when the test object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so none of them tries
    // to write to a missing directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Short texts, cut at every page size: pages begin and end inside CR LF, added line
    // ends and surrogate pairs, and the reads end inside GBK pairs.
    void everyCutOfShortTexts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("line ends of every kind") << QByteArray("ab\r\ncd\ref\ngh\n\rij\r\r\nk");
        QTest::newRow("GBK pairs between line ends")
            << QByteArray("\xC4\xE3\r\n\xBA\xC3\r\xC4\xE3\n\xC4");
        QTest::newRow("UTF-8 surrogate pairs")
            << QByteArray("a\xF0\x9F\x98\x80\xE4\xBD\xA0\r\xF0\x9F\x98\x81");
        // The literal is split because a hex escape takes in every hex digit after it: "\xC4a"
        // would be read as one escape. The same split recurs in the rows below.
        QTest::newRow("GBK flaws") << QByteArray("\xC4\r\xFF\x80\xC4\xC4\xC4"
                                                 "a\xC4");
        // The second sequence has index 20 * 12600 + 2 * 1260 + 10 + 6 = 254536, which is 189000 +
        // 0x10000 and so U+20000. The last two bytes begin a sequence that the file's end cuts.
        QTest::newRow("GB18030 four-byte characters, one beyond the BMP")
            << QByteArray("a\x81\x30\x81\x30\r\n\x95\x32\x82\x36\xC4\xE3\x81\x30");
        // The first sequence has index 39420, the first after the BMP's last character; the second
        // has 1237576, the first after U+10FFFF.
        QTest::newRow("GB18030 sequences that map to nothing or stop short")
            << QByteArray("\x84\x31\xA5\x30\n\xE3\x32\x9A\x36\x81\x30\x81"
                          "a\x81\x30\x81");
        QTest::newRow("UTF-8 after its mark")
            << QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\r\n\xF0\x9F\x98\x80"
                          "a\n");
        QTest::newRow("UTF-8 mark inside the text is one character")
            << QByteArray("a\xEF\xBB\xBF\r\xEF\xBB\xBF");
        QTest::newRow("UTF-8 mark at the start and again inside")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\n\xEF\xBB");
        // The length is given because the literal holds a NUL, at which the text would otherwise
        // be cut before it reaches the engine. The same goes for the UTF-16 rows.
        QTest::newRow("valid UTF-8 with a mark inside up to the NUL, invalid after it")
            << QByteArray("xx\xEF\xBB\xBFx9\0\xE7\xE7x", 11);
        QTest::newRow("UTF-16LE pairs, lone surrogates and line ends")
            << QByteArray("\xFF\xFE\x60\x4F\r\0\n\0\x3D\xD8\x00\xDE\r\0\x3D\xD8"
                          "a\0\x00\xDE\n\0\r\0\x0A\x4E\x3D\xD8",
                          28);
        QTest::newRow("UTF-16BE pairs, lone surrogates and line ends")
            << QByteArray("\xFE\xFF\x4F\x60\0\r\0\n\xD8\x3D\xDE\x00\0\r\xD8\x3D"
                          "\0a\xDE\x00\0\n\0\r\x4E\x0A\xD8\x3D",
                          28);
        QTest::newRow("UTF-16LE ending at a NUL unit") << QByteArray("\xFF\xFE\x00\x4E\r\0"
                                                                     "a\0\0\0b\0",
                                                                     12);
        QTest::newRow("UTF-16BE with an odd last byte")
            << QByteArray("\xFE\xFF\x4F\x60\0\n\xD8\x3D\xDE\x00\x4F", 11);
    }

    void everyCutOfShortTexts()
    {
        QFETCH(QByteArray, file);
        QList<qint32> wordCounts;
        // Starts below 1 so that the engine must also agree with the reference on a negative and a
        // zero page size.
        for (qint32 words = -1; words <= 13; ++words)
            wordCounts.append(words);
        QList<QList<qint64>> cuts;
        // One set for each place inside the file, so an 11-byte file gets 10 sets of a single
        // edge, and then the set of six mixed edges.
        for (qint64 edge = 1; edge < file.size(); ++edge)
            cuts.append(QList<qint64>{edge});
        cuts.append(awkwardEdges(file, 7, 6));
        // Chunks of 1, 2 and 3 bytes are shorter than many of the characters, so reads end inside
        // them. The empty page list asks for every page.
        compareWithReference(file, {1, 2, 3, kReadChunkBytes}, wordCounts, {},
                             QTest::currentDataTag(), cuts);
    }

    // Random texts around the block size, where the counted blocks meet every kind of
    // character and line end at every offset.
    void randomShortTexts()
    {
        const Weights flavours[] = {kGbk, kUtf8, kMixed, kLineEnds, kWithNul};
        for (quint32 seed = 1; seed <= 250; ++seed) {
            // A new maker for each seed lets the seed in a failure's label rebuild its file
            // without the ones before it.
            TextMaker maker(seed);
            // Every seventh text is UTF-16 after its mark.
            const QByteArray file =
                seed % 7 == 0 ? maker.utf16(maker.between(2, 700), seed % 2 == 0, seed % 3)
                              : maker.text(maker.between(0, 700), flavours[seed % 5]);
            // The 8 chunk sizes and 5 flavours share no factor, so any 40 seeds in a row meet
            // every pairing of the two.
            const qsizetype chunk =
                QList<qsizetype>{1, 2, 3, 5, 63, 64, 65, kReadChunkBytes}[seed % 8];
            // One small page size, one larger and one of 0 or less.
            const QList<qint32> wordCounts = {maker.between(1, 3), maker.between(4, 90),
                                              maker.between(-2, 0)};
            QList<QList<qint64>> cuts;
            if (seed % 2 == 0)
                cuts.append(awkwardEdges(file, seed, maker.between(1, 6)));
            compareWithReference(file, {chunk}, wordCounts, {}, QStringLiteral("seed %1").arg(seed),
                                 cuts);
            // A failed check ends only the helper. Without this the loop would go on to later
            // seeds after the failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Long runs that the block counters take at full speed, with one odd byte sequence now
    // and then, so that each stands at every place in a block and at its edges.
    void sparseOddities_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("oddity");

        QTest::newRow("GBK: an ASCII letter") << false << QByteArray("a");
        QTest::newRow("GBK: a lone lead") << false
                                          << QByteArray("\xC4"
                                                        "a");
        QTest::newRow("GBK: a pair with an ASCII trail") << false << QByteArray("\x81\x40");
        QTest::newRow("GBK: a lead before 0x80") << false << QByteArray("\xC4\x80");
        QTest::newRow("GBK: 0x80 and 0xFF") << false << QByteArray("\x80\xFF");
        QTest::newRow("GBK: a lone CR") << false << QByteArray("\r");
        QTest::newRow("UTF-8: overlong E0") << true << QByteArray("\xE0\x80\x80");
        QTest::newRow("UTF-8: surrogate") << true << QByteArray("\xED\xA0\x80");
        QTest::newRow("UTF-8: overlong F0") << true << QByteArray("\xF0\x80\x80\x80");
        QTest::newRow("UTF-8: beyond U+10FFFF") << true << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("UTF-8: overlong C0") << true << QByteArray("\xC0\x80");
        QTest::newRow("UTF-8: lead F5") << true << QByteArray("\xF5\x80");
        QTest::newRow("UTF-8: cut sequence") << true << QByteArray("\xE4\xBD");
        QTest::newRow("UTF-8: stray continuation") << true << QByteArray("\xBF");
        QTest::newRow("UTF-8: valid U+0800") << true << QByteArray("\xE0\xA0\x80");
        QTest::newRow("UTF-8: valid U+D7FF") << true << QByteArray("\xED\x9F\xBF");
        QTest::newRow("UTF-8: valid U+10000") << true << QByteArray("\xF0\x90\x80\x80");
        QTest::newRow("UTF-8: valid U+10FFFF") << true << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("UTF-8: a lone CR") << true << QByteArray("\r");
        QTest::newRow("GB18030: a four-byte character") << false << QByteArray("\x81\x30\x81\x30");
        QTest::newRow("GB18030: beyond the BMP") << false << QByteArray("\x95\x32\x82\x36");
        QTest::newRow("GB18030: a sequence that stops short") << false
                                                              << QByteArray("\x81\x30\x81"
                                                                            "a");
        QTest::newRow("GB18030: a sequence with no character")
            << false << QByteArray("\x84\x31\xA5\x30");
    }

    void sparseOddities()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, oddity);
        TextMaker maker(qHash(oddity));
        // About one character in 40 is a single ASCII letter, which moves the two- or three-byte
        // characters after it to new offsets in a block.
        const auto chinese = [&](int characters) {
            QByteArray run;
            for (int index = 0; index < characters; ++index) {
                if (maker.below(40) == 0)
                    run += char(maker.between('a', 'z'));
                else if (utf8)
                    run += utf8Of(char32_t(maker.between(0x4E00, 0x9FFF)));
                else
                    run += QByteArray(1, char(maker.between(0xB0, 0xF7))) +
                           char(maker.between(0xA1, 0xFE));
            }
            return run;
        };
        // A valid first 64 KiB keeps a UTF-8 text UTF-8 whatever follows.
        QByteArray file = chinese(utf8 ? 22000 : 100);
        while (file.size() < 260000)
            file += chinese(maker.between(20, 400)) + oddity;
        // 4099 is 64 * 64 + 3, so each chunk of that size starts three bytes further along a
        // 64-byte grid than the one before.
        compareWithReference(file, {kReadChunkBytes, 4099}, {4093, 0}, {1, 2, 20, 40},
                             QTest::currentDataTag(), {awkwardEdges(file, 3, 9)});
    }

    // Bytes that the block counters settle across the edge between two blocks, met at every
    // offset from an edge.
    void blockEdges_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("pattern");

        QTest::newRow("CR ending a block, LF starting the next") << false << QByteArray("\r\n");
        QTest::newRow("UTF-8: CR ending a block, LF starting the next")
            << true << QByteArray("\r\n");
        // Leads pair off from the left: C4 C4 is one character and C4 40 the next. Whether the 40
        // belongs to a pair thus depends on the whole run before it, even if the run began in an
        // earlier block. The last C4 pairs with whatever follows.
        QTest::newRow("an odd run of leads before an ASCII trail")
            << false << QByteArray("a\xC4\xC4\xC4\x40\xC4");
        QTest::newRow("an odd run of leads before ASCII that pairs with none")
            << false << QByteArray("a\xC4\xE3\xC4 ");
        QTest::newRow("an odd run of leads before a line end")
            << false << QByteArray("a\xC4\xC4\xC4\r\n");
        QTest::newRow("a lead before 0x80") << false << QByteArray("a\xC4\x80");
        QTest::newRow("0xFF within a run of leads") << false << QByteArray("\xC4\xFF\xC4");
        QTest::newRow("a four-byte candidate") << false << QByteArray("\x81\x30\x81\x30");
        QTest::newRow("a lead before a digit that begins nothing") << false
                                                                   << QByteArray("\xC4\x31"
                                                                                 "a");
        QTest::newRow("UTF-8: a four-byte character") << true << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("UTF-8: a cut sequence") << true
                                               << QByteArray("\xE4\xBD"
                                                             "a");
        QTest::newRow("UTF-8: a surrogate") << true << QByteArray("\xED\xA0\x80");
        QTest::newRow("UTF-8: E0 with its narrower second byte")
            << true << QByteArray("\xE0\xA0\x80");
        QTest::newRow("UTF-8: ED just below the surrogates") << true << QByteArray("\xED\x9F\xBF");
        QTest::newRow("UTF-8: F4 at the top of the range")
            << true << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("a lone LF") << false << QByteArray("\n");
        QTest::newRow("UTF-8: a lone LF") << true << QByteArray("\n");
        QTest::newRow("UTF-8: a lone CR") << true << QByteArray("\r");
        QTest::newRow("UTF-8: a two-byte character") << true << QByteArray("\xC2\xA9");
        QTest::newRow("UTF-8: a lone CR and a lone LF around a character")
            << true << QByteArray("\r\xE4\xBD\xA0\n");
        // Tab, 0x0B, 0x0C and 0x0E are the values next to LF (0x0A) and CR (0x0D), so a comparison
        // that is off by one would count them as line ends.
        QTest::newRow("UTF-8: control bytes that are no line end beside one")
            << true << QByteArray("\t\x0B\x0C\x0E\r");
        QTest::newRow("control bytes that are no line end beside one")
            << false << QByteArray("\t\x0B\x0C\xC4\xE3\x0E\n");
    }

    void blockEdges()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, pattern);
        const QByteArray character = utf8 ? QByteArray("\xE4\xBD\xA0") : QByteArray("\xC4\xE3");
        // A valid first 64 KiB keeps a UTF-8 text UTF-8 whatever follows.
        QByteArray file = character.repeated(utf8 ? 22000 : 40);
        // Two rounds over all the offsets: the second adds a 'b' before the padding, which moves
        // the characters by a byte against the first.
        for (qsizetype offset = 0; offset < 2 * kBlockBytes; ++offset) {
            // The pattern starts `offset` bytes before the end of a block, in the second round
            // with the padding before it made of other characters.
            const qsizetype residue = (kBlockBytes - offset % kBlockBytes) % kBlockBytes;
            file += character.repeated(int(offset % 7 + 1));
            if (offset >= kBlockBytes)
                file += 'b';
            while (file.size() % kBlockBytes != residue) {
                // The bytes still to fill. Adding kBlockBytes keeps the difference from going
                // negative, since % keeps the sign.
                const qsizetype missing =
                    (residue - file.size() % kBlockBytes + kBlockBytes) % kBlockBytes;
                // Pads with whole characters while they fit and then with single letters, so no
                // character is cut and the place is met exactly. With 7 bytes missing, UTF-8 takes
                // two characters and one 'a'.
                file += missing < character.size() ? QByteArray("a") : character;
            }
            file += pattern;
        }
        compareWithReference(file, {kReadChunkBytes, 4099}, {4093, 97, 0}, {1, 2, 3, 700},
                             QTest::currentDataTag(), {awkwardEdges(file, 5, 4)});
    }

    // Units that the UTF-16 counter settles across a block's edge, at every even offset from
    // it; the patterns are little end first and are swapped for the other order.
    void utf16BlockEdges_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QByteArray>("pattern");
        // The lengths are given because these patterns hold zero bytes, at which a plain literal
        // would end.
        const QByteArray pair("\x3D\xD8\x00\xDE", 4);
        const QByteArray crlf("\r\0\n\0", 4);
        const QByteArray loneHigh("\x3D\xD8"
                                  "a\0",
                                  4);
        const QByteArray highPair("\x3D\xD8\x3D\xD8\x00\xDE", 6);
        const QByteArray nul("\0\0"
                             "a\0",
                             4);
        for (const bool bigEndian : {false, true}) {
            const char *order = bigEndian ? "BE" : "LE";
            QTest::addRow("%s: a surrogate pair", order) << bigEndian << pair;
            QTest::addRow("%s: CR LF", order) << bigEndian << crlf;
            QTest::addRow("%s: a lone high surrogate", order) << bigEndian << loneHigh;
            QTest::addRow("%s: a high surrogate before a pair", order) << bigEndian << highPair;
            QTest::addRow("%s: a NUL unit", order) << bigEndian << nul;
        }
    }

    void utf16BlockEdges()
    {
        QFETCH(bool, bigEndian);
        QFETCH(QByteArray, pattern);
        // Takes its argument by value, so the caller's pattern stays as it was. For little end
        // first the loop condition is false at once and the bytes come back unchanged.
        const auto ordered = [&](QByteArray units) {
            for (qsizetype index = 0; bigEndian && index + 1 < units.size(); index += 2)
                std::swap(units[index], units[index + 1]);
            return units;
        };
        const QByteArray character = ordered("\x60\x4F");
        QByteArray file = ordered("\xFF\xFE") + character.repeated(100);
        // Steps by 2 because the file always grows by whole units. An odd residue could never be
        // met, and the padding loop would not end.
        for (qsizetype offset = 0; offset < 2 * kBlockBytes; offset += 2) {
            file += character.repeated(int(offset % 7 + 1));
            const qsizetype residue = (kBlockBytes - offset % kBlockBytes) % kBlockBytes;
            while (file.size() % kBlockBytes != residue)
                file += character;
            // A NUL ends the text: only its last round goes in.
            if (!pattern.startsWith(QByteArray(2, '\0')) || offset + 2 == 2 * kBlockBytes - 2)
                file += ordered(pattern);
        }
        // A chunk of 3 bytes ends inside a unit every other time, so a unit's two bytes arrive in
        // different reads.
        compareWithReference(file, {kReadChunkBytes, 4099, 3}, {4093, 97, 1, 0}, {1, 2, 3, 700},
                             QTest::currentDataTag(), {awkwardEdges(file, 5, 4)});
    }

    // Big5 that the detector knows for such, with oddities that stand at every place in a
    // block: lone leads, bytes that begin no pair, line ends, ASCII trails, leads of 81 to A0.
    void big5Texts()
    {
        QStringEncoder encoder("Big5");
        const QByteArray poem = encoder.encode(
            u"床前明月光，疑是地上霜。舉頭望明月，低頭思故鄉。白日依山盡，黃河入海流。"
            u"欲窮千里目，更上一層樓。春眠不覺曉，處處聞啼鳥。夜來風雨聲，花落知多少。\r\n"_s);
        const QList<QByteArray> oddities = {"\xA4",     "\x80",     "\xFF",     "\r",
                                            "\n",       "\xA4\x40", "\xA4\x7E", "\x85\xA4",
                                            "\xA4\x85", "a",        "\xA4\n",   "\xC6\xA1"};
        TextMaker maker(17);
        // Plain poem first, so that the text opens with a long stretch of ordinary Big5 before the
        // first oddity.
        QByteArray file = poem.repeated(40);
        while (file.size() < 150000) {
            // The poem is 72 characters of two bytes, 144 in all, and then CR LF. An even length
            // of at most 140 therefore always ends between characters, and a broken pair comes
            // only from the oddity added next.
            file += poem.left(2 * maker.between(0, 70));
            file += oddities[maker.below(int(oddities.size()))];
        }
        // Makes sure that the reference still takes the file for Big5. If the oddities tipped it
        // to another encoding, the comparison could pass without testing Big5 at all.
        QVERIFY(referenceReadsBig5(file));
        compareWithReference(file, {kReadChunkBytes, 4099, 61}, {4093, 97, 1, 0},
                             {1, 2, 3, 20, 700}, QTest::currentTestFunction(),
                             {awkwardEdges(file, 5, 6), awkwardEdges(file, 9, 2)});
    }

    // The first NUL ends the text wherever it stands against a block's edge.
    void nulAtBlockEdges_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("before");
        // The place of the NUL within its block, not that of the bytes before it.
        QTest::addColumn<int>("offset");

        QTest::newRow("GBK: in a block's last byte") << false << QByteArray("\xC4\xE3") << 63;
        QTest::newRow("GBK: in a block's first byte") << false << QByteArray("\xC4\xE3") << 0;
        QTest::newRow("GBK: after a lead in a block's last byte")
            << false << QByteArray("\xC4") << 0;
        QTest::newRow("UTF-8: in a block's last byte") << true << QByteArray("\xE4\xBD\xA0") << 63;
        QTest::newRow("UTF-8: in a block's first byte") << true << QByteArray("\r") << 0;
        QTest::newRow("UTF-8: after a sequence cut by the block's edge")
            << true << QByteArray("\xE4\xBD\xA0") << 1;
        QTest::newRow("UTF-8: after a cut sequence") << true << QByteArray("\xE4\xBD") << 0;
    }

    void nulAtBlockEdges()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, before);
        QFETCH(int, offset);
        const QByteArray character = utf8 ? QByteArray("\xE4\xBD\xA0") : QByteArray("\xC4\xE3");
        // A valid first 64 KiB keeps a UTF-8 text UTF-8 whatever follows.
        QByteArray file = character.repeated(utf8 ? 22000 : 400) + "\r\n";
        // Single letters can reach any offset. With blocks of 64 bytes, a three-byte `before` and
        // offset 1, it fills bytes 62, 63 and 0, so the edge cuts it and the NUL lands on byte 1.
        while ((file.size() + before.size()) % kBlockBytes != offset)
            file += 'a';
        // The characters after the NUL are there to be left out: a counter that ran past it would
        // give a larger length or page count.
        file += before + '\0' + character.repeated(100);
        compareWithReference(file, {kReadChunkBytes, 4099}, {4093, 0}, {1, 2, 20, 40},
                             QTest::currentDataTag(), {awkwardEdges(file, 7, 6)});
    }

    // Longer texts read in chunks of every size, sampled pages; some cross the 64 KiB
    // window with a valid UTF-8 start and flaws after it.
    void randomLongTexts()
    {
        for (quint32 seed = 1000; seed < 1024; ++seed) {
            TextMaker maker(seed);
            QByteArray file;
            // Each of the four kinds gets 6 of the 24 seeds.
            switch (seed % 4) {
            case 0:
                file = maker.text(maker.between(64 * 1024 - 200, 64 * 1024 + 200), kUtf8) +
                       maker.text(maker.between(1, 20000), kMixed);
                break;
            case 1:
                file = maker.text(maker.between(20000, 150000), kGbk);
                break;
            case 2:
                // Only seeds that leave 2 or 6 by 8 come here. Those that leave 2 make UTF-16, big
                // end first when they also leave 2 by 16, as 1010 does; 1002 leaves 10 and is
                // little end first. The others open with up to 70000 letters, so the first byte
                // above ASCII may come before or after the 64 KiB mark.
                file = seed % 8 == 2 ? maker.utf16(maker.between(20000, 150000), seed % 16 == 2, 0)
                                     : QByteArray(maker.between(0, 70000), 'a') +
                                           maker.text(maker.between(60000, 140000), kUtf8) +
                                           maker.text(500, kMixed);
                break;
            default:
                file = maker.text(maker.between(1000, 100000), kMixed);
            }
            const QList<qsizetype> chunks = {qsizetype(maker.between(1, 700)),
                                             qsizetype(maker.between(4000, 70000))};
            QList<qint32> pages = {-5, 0, 1, 2};
            // The range grows with the file: 100000 bytes give pages 3 to 2003. At the larger page
            // sizes many of these lie past the end, which the reference must answer in the same
            // way.
            for (int sample = 0; sample < 12; ++sample)
                pages.append(maker.between(3, int(file.size() / 50) + 3));
            compareWithReference(file, chunks, {maker.between(1, 9), maker.between(40, 7000), 0},
                                 pages, QStringLiteral("seed %1").arg(seed),
                                 {awkwardEdges(file, seed, maker.between(1, 16))});
            if (QTest::currentTestFailed())
                return;
        }
    }
};

// Supplies a main that runs the slots without a GUI application. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPageDifferential)
#include "tst_pagedifferential.moc"

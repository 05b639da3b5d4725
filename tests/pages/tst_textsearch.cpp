#include "pages/textbytes.h"
#include "pages/textsearch.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString asciiFolded(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

// The plain definition: the whole decoded text, ASCII letters folded, searched with indexOf.
SearchHit referenceFind(const QString &plain, const QString &query, qint64 from,
                        SearchDirection direction)
{
    const QString text = asciiFolded(plain);
    const QString needle = asciiFolded(query);
    qsizetype at = -1;
    bool wrapped = false;
    if (direction == SearchDirection::Forward) {
        at = text.indexOf(needle, from);
        if (at < 0 && (wrapped = true))
            at = text.indexOf(needle);
    } else {
        at = from > 0 ? text.lastIndexOf(needle, from - 1) : -1;
        if (at < 0 && (wrapped = true))
            at = text.lastIndexOf(needle);
    }
    SearchHit hit;
    hit.found = at >= 0;
    hit.wrapped = hit.found && wrapped;
    hit.start = hit.found ? at : 0;
    return hit;
}

// The query a^n b a^(n-1), its letters in the cases given: against a run of a, every place
// matches all of it but one letter.
QString nearMiss(qsizetype n, QChar a, QChar b)
{
    return QString(n, a) + b + QString(n - 1, a);
}

// The two GBK pairs whose trails are the letters A and a: no case folding joins them.
QString gbkPair(const char *bytes)
{
    return QStringDecoder("GBK").decode(QByteArray(bytes));
}

} // namespace

class TestTextSearch final : public QObject
{
    Q_OBJECT

private:
    QString fileWith(const QByteArray &bytes) { return m_files.with(bytes); }

    // One search of a small text against the plain definition, in pages of five units, the
    // match's place in the text its page shows as well.
    void compareWithThePlainDefinition(const QByteArray &bytes, const QString &plain,
                                       const QString &query, qint64 from, SearchDirection direction)
    {
        const SearchHit expected = referenceFind(plain, query, from, direction);
        const SearchHit hit = findText(fileWith(bytes), query, from, direction, 5);
        const QByteArray what =
            bytes.toHex() + ' ' + query.toUtf8() + ' ' + QByteArray::number(from);
        QVERIFY2(hit.found == expected.found, what.constData());
        QVERIFY2(hit.wrapped == expected.wrapped, what.constData());
        QVERIFY2(hit.start == expected.start, what.constData());
        if (hit.found) {
            const qint64 pageStart = hit.start / 5 * 5;
            QVERIFY2(hit.shownStart ==
                         shownLength(QStringView(plain).sliced(pageStart, hit.start - pageStart)),
                     what.constData());
        }
    }

    TextFiles m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void findsOnTheDecodedText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<qint32>("words");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint32>("page");
        // 中 is D6 D0 and 文 is CE C4 in GBK; 諙 is D0 CE, which the bytes of 中文 hold
        // across the pair boundary.
        const QByteArray zhongwen = "\xD6\xD0\xCE\xC4";
        QTest::newRow("GBK query never matches across a pair boundary")
            << zhongwen << u"諙"_s << qint64(0) << false << 100 << false << false << qint64(0) << 0;
        QTest::newRow("GBK query matches whole pairs")
            << ("ab" + zhongwen) << u"文"_s << qint64(0) << false << 100 << true << false
            << qint64(3) << 1;
        QTest::newRow("ASCII query never matches a trail byte")
            << QByteArray("\x81\x41"
                          "A")
            << u"a"_s << qint64(0) << false << 100 << true << false << qint64(1) << 1;
        QTest::newRow("a four-byte character before counts two units")
            << QByteArray("\x90\x30\x81\x30"
                          "ab")
            << u"ab"_s << qint64(0) << false << 100 << true << false << qint64(2) << 1;
        // ® is 81 30 85 33 and 𠀀 is 95 32 82 36 in GB18030: no GBK pair holds them.
        QTest::newRow("a character stored in four bytes")
            << QByteArray("ab\x81\x30\x85\x33") << u"®"_s << qint64(0) << false << 100 << true
            << false << qint64(2) << 1;
        QTest::newRow("a character beyond the basic plane, in four bytes")
            << QByteArray("\xD6\xD0\x95\x32\x82\x36") << u"中𠀀"_s << qint64(0) << false << 100
            << true << false << qint64(0) << 1;
        QTest::newRow("UTF-8 text, Chinese query")
            << u"一二三中文"_s.toUtf8() << u"中文"_s << qint64(0) << false << 100 << true << false
            << qint64(3) << 1;
        QTest::newRow("match across a page boundary shows the page it starts on")
            << QByteArray("abcdefgh") << u"def"_s << qint64(0) << false << 4 << true << false
            << qint64(3) << 1;
        QTest::newRow("ASCII letters in either case")
            << QByteArray("xx Hello") << u"hELLO"_s << qint64(0) << false << 100 << true << false
            << qint64(3) << 1;
        QTest::newRow("full-width letters keep their case")
            << u"Ａ"_s.toUtf8() << u"ａ"_s << qint64(0) << false << 100 << false << false
            << qint64(0) << 0;
        QTest::newRow("no match") << QByteArray("abc") << u"x"_s << qint64(0) << false << 100
                                  << false << false << qint64(0) << 0;
        QTest::newRow("from the position on") << QByteArray("ab ab ab") << u"ab"_s << qint64(1)
                                              << false << 100 << true << false << qint64(3) << 1;
        QTest::newRow("wraps at the end") << QByteArray("ab ab ab") << u"ab"_s << qint64(7) << false
                                          << 100 << true << true << qint64(0) << 1;
        QTest::newRow("backward: the last before the position")
            << QByteArray("ab ab ab") << u"ab"_s << qint64(6) << true << 2 << true << false
            << qint64(3) << 2;
        QTest::newRow("backward wraps at the start")
            << QByteArray("ab ab ab") << u"ab"_s << qint64(0) << true << 2 << true << true
            << qint64(6) << 4;
        QTest::newRow("line ends count two units")
            << QByteArray("a\nb\rc\r\nd") << u"d"_s << qint64(0) << false << 100 << true << false
            << qint64(9) << 1;
        QTest::newRow("nothing after the first NUL")
            << QByteArray("ab\0cd", 5) << u"cd"_s << qint64(0) << false << 100 << false << false
            << qint64(0) << 0;
        QTest::newRow("a character the code page lacks")
            << QByteArray("abc") << u"😀"_s << qint64(0) << false << 100 << false << false
            << qint64(0) << 0;
        QTest::newRow("empty query") << QByteArray("abc") << QString() << qint64(0) << false << 100
                                     << false << false << qint64(0) << 0;
    }
    void findsOnTheDecodedText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, query);
        QFETCH(qint64, from);
        QFETCH(bool, backward);
        QFETCH(qint32, words);
        const SearchHit hit =
            findText(fileWith(bytes), query, from,
                     backward ? SearchDirection::Backward : SearchDirection::Forward, words);
        QTEST(hit.found, "found");
        QTEST(hit.wrapped, "wrapped");
        QTEST(hit.start, "start");
        QTEST(hit.page, "page");
        QCOMPARE(hit.length, hit.found ? query.size() : 0);
    }

    // Characters of four bytes in GB18030 and beyond the BMP in UTF-8 and UTF-16, and Big5
    // chosen by hand: the query finds them as the page shows them.
    void findsInEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<TextEncoding>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("start");
        const auto automatic = TextEncoding::Undecided;
        const QString gb18030 = u"前文®后ßü𠀀尾声"_s;
        QTest::newRow("GB18030: ®")
            << QByteArray("GB18030") << QByteArray() << automatic << gb18030 << u"®"_s << qint64(2);
        QTest::newRow("GB18030: ß") << QByteArray("GB18030") << QByteArray() << automatic << gb18030
                                    << u"ßü"_s << qint64(4);
        QTest::newRow("GB18030: beyond the BMP") << QByteArray("GB18030") << QByteArray()
                                                 << automatic << gb18030 << u"𠀀尾"_s << qint64(6);
        QTest::newRow("UTF-8: beyond the BMP") << QByteArray("UTF-8") << QByteArray() << automatic
                                               << u"一😀二𠀀三"_s << u"𠀀三"_s << qint64(4);
        QTest::newRow("UTF-8 after its mark") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF")
                                              << automatic << u"一二三"_s << u"二"_s << qint64(1);
        QTest::newRow("UTF-16LE: beyond the BMP")
            << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE") << automatic << u"上一😀二"_s
            << u"😀二"_s << qint64(2);
        QTest::newRow("UTF-16BE: ASCII and Chinese")
            << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF") << automatic
            << u"Abc上不\n下Needle"_s << u"needle"_s << qint64(8);
        QTest::newRow("UTF-16LE chosen, no mark")
            << QByteArray("UTF-16LE") << QByteArray() << TextEncoding::Utf16Le << u"ab中文"_s
            << u"文"_s << qint64(3);
        QTest::newRow("Big5 chosen") << QByteArray("Big5") << QByteArray() << TextEncoding::Big5
                                     << u"繁體中文書"_s << u"中文"_s << qint64(2);
        // Bytes that would be a letter's are folded only where they are a character of their
        // own; a match starts where a character does. A start below 0: none is found.
        QStringDecoder big5("Big5");
        const QString upperTrail = big5.decode(QByteArray("\xA4\x41"));
        const QString lowerTrail = big5.decode(QByteArray("\xA4\x61"));
        QTest::newRow("Big5: a trail that is a letter is no letter")
            << QByteArray("Big5") << QByteArray() << TextEncoding::Big5 << upperTrail + u"書"_s
            << lowerTrail << qint64(-1);
        QTest::newRow("Big5: letters after a pair whose trail is one")
            << QByteArray("Big5") << QByteArray() << TextEncoding::Big5 << upperTrail + u"Needle"_s
            << u"nEEDLE"_s << qint64(1);
        QTest::newRow("UTF-16LE: a unit's low byte is no letter")
            << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE") << automatic << u"\u4E41书"_s
            << u"\u4E61"_s << qint64(-1);
        QTest::newRow("UTF-16BE: a unit's low byte is no letter")
            << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF") << automatic << u"\u4E41书"_s
            << u"\u4E61"_s << qint64(-1);
        QTest::newRow("UTF-16LE: the bytes of two units are no character")
            << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE") << automatic << u"中文"_s
            << u"\u874E"_s << qint64(-1);
        QTest::newRow("UTF-16BE: the bytes of two units are no character")
            << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF") << automatic << u"中文"_s
            << u"\u2D65"_s << qint64(-1);
    }

    void findsInEveryEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, mark);
        QFETCH(TextEncoding, chosen);
        QFETCH(QString, text);
        QFETCH(QString, query);
        QStringEncoder encoder(codec.constData());
        const QString path = fileWith(mark + encoder.encode(text));
        QFETCH(qint64, start);
        const SearchHit hit = findText(path, query, 0, SearchDirection::Forward, 100, chosen);
        QCOMPARE(hit.found, start >= 0);
        if (start >= 0) {
            QCOMPARE(hit.start, start);
            QCOMPARE(hit.length, query.size());
        }
    }

    void findsInAGbkNamedBookInAGbkNamedFolder()
    {
        const QString text = u"楔子\r\n他在江湖中初见她。\r\n"_s;
        const QString path = m_files.withGbkName(QStringEncoder("GBK").encode(text));
        QVERIFY(!path.isEmpty());
        const SearchHit hit = findText(path, u"初见"_s, 0, SearchDirection::Forward, 6000);
        QVERIFY(hit.found);
        QCOMPARE(hit.start, text.indexOf(u"初见"_s));
        QCOMPARE(hit.page, 1);
    }

    // A line with no line end for more than a piece's length is cut after a blank inside it;
    // the one match here holds that blank, so it runs from one piece into the next.
    void aMatchAcrossAPieceCutInsideALine_data()
    {
        QTest::addColumn<bool>("backward");
        QTest::newRow("forward") << false;
        QTest::newRow("backward") << true;
    }

    void aMatchAcrossAPieceCutInsideALine()
    {
        QFETCH(bool, backward);
        QByteArray bytes(3 << 20, 'x');
        const qsizetype at = (1 << 20) + 100;
        bytes.replace(at, 5, "\xD0\xCE ab");
        const QString path = fileWith(bytes);
        const QList<TextPiece> pieces = TextBytes(path).pieces();
        QVERIFY(std::any_of(pieces.cbegin(), pieces.cend(),
                            [&](const TextPiece &piece) { return piece.begin == at + 3; }));
        const SearchHit hit =
            findText(path, u"形 ab"_s, backward ? bytes.size() : 0,
                     backward ? SearchDirection::Backward : SearchDirection::Forward, 6000);
        QVERIFY(hit.found);
        QVERIFY(!hit.wrapped);
        QCOMPARE(hit.start, at);
    }

    // Queries that match all but one letter at almost every place of a run of one letter, a
    // run longer than several pieces: each answer comes in one pass, whatever its case, the
    // piece edges it crosses or the direction.
    void findsNearMissQueriesInARunOfOneLetter_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<qint64>("start"); // -1 for none
        const qsizetype n = 3000;
        const QByteArray run(3 << 20, 'a');
        // b where the match crosses the first piece edge.
        const qsizetype b = (1 << 20) + n / 2;
        QByteArray planted = run;
        planted[b] = 'b';
        QByteArray upper = planted;
        upper.replace(b - n, 2 * n, QByteArray(2 * n, 'A'));
        upper[b] = 'B';
        QTest::newRow("absent") << run << nearMiss(n, u'a', u'b') << false << qint64(-1);
        QTest::newRow("absent, backward") << run << nearMiss(n, u'a', u'b') << true << qint64(-1);
        QTest::newRow("across a piece edge")
            << planted << nearMiss(n, u'a', u'b') << false << qint64(b - n);
        QTest::newRow("across a piece edge, backward")
            << planted << nearMiss(n, u'a', u'b') << true << qint64(b - n);
        QTest::newRow("query in capitals")
            << planted << nearMiss(n, u'A', u'B') << false << qint64(b - n);
        QTest::newRow("text in capitals")
            << upper << nearMiss(n, u'a', u'b') << true << qint64(b - n);
        // Two units before the run: the text is UTF-8.
        QTest::newRow("UTF-8") << u"中"_s.toUtf8() + planted << nearMiss(n, u'a', u'B') << false
                               << qint64(b - n + 1);
        // Pairs whose trails are letters in either case: folded, every place would match.
        QByteArray pairs = QByteArray("\x81\x61").repeated(3 << 19);
        pairs.replace(2 * (b / 2), 2, "\x81\x41");
        QTest::newRow("GBK pairs whose trails differ in case")
            << pairs << nearMiss(n, gbkPair("\x81\x61")[0], gbkPair("\x81\x41")[0]) << false
            << qint64(b / 2 - n);
        QTest::newRow("GBK pairs whose trails differ in case, none the other way")
            << pairs << nearMiss(n, gbkPair("\x81\x41")[0], gbkPair("\x81\x61")[0]) << true
            << qint64(-1);
    }

    void findsNearMissQueriesInARunOfOneLetter()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, query);
        QFETCH(bool, backward);
        QFETCH(qint64, start);
        const SearchHit hit =
            findText(fileWith(bytes), query, backward ? bytes.size() : 0,
                     backward ? SearchDirection::Backward : SearchDirection::Forward, 6000);
        QCOMPARE(hit.found, start >= 0);
        QVERIFY(!hit.wrapped);
        QVERIFY(!hit.cancelled);
        if (hit.found)
            QCOMPARE(hit.start, start);
    }

    // Small texts of a few letters and pairs whose trails are letters, and queries of the same
    // with repeats, so that partial matches overlap: the answers are the plain definition's.
    void agreesWithThePlainDefinitionOnRepetitiveTexts()
    {
        const QString trailA = gbkPair("\x81\x41");
        const QString trailLowerA = gbkPair("\x81\x61");
        const QStringList alphabet = {u"a"_s, u"A"_s, u"b"_s, u"B"_s, u"中"_s, trailA, trailLowerA};
        QRandomGenerator random(13);
        for (int round = 0; round < 1500; ++round) {
            QStringEncoder encoder(round % 2 ? "UTF-8" : "GBK");
            // Two or three letters a round, so that runs repeat.
            const qsizetype letters = random.bounded(2, 4);
            const qsizetype offset = random.bounded(int(alphabet.size() - letters + 1));
            const auto letter = [&] { return alphabet[offset + random.bounded(int(letters))]; };
            QString source;
            for (int count = int(random.bounded(1, 40)); count > 0; --count)
                source += letter();
            const QByteArray bytes = encoder.encode(source);
            const QString plain = referenceText(bytes);
            QString query;
            if (random.bounded(2)) {
                const qsizetype from = random.bounded(int(source.size()));
                query = source.mid(from, random.bounded(1, int(source.size() - from) + 1));
                if (random.bounded(2))
                    query[random.bounded(int(query.size()))] = letter()[0];
            } else {
                for (int count = int(random.bounded(1, 8)); count > 0; --count)
                    query += letter();
            }
            const qint64 from = random.bounded(int(plain.size()) + 1);
            const auto direction =
                random.bounded(2) ? SearchDirection::Backward : SearchDirection::Forward;
            compareWithThePlainDefinition(bytes, plain, query, from, direction);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A book of one line of a few MiB, no line end and no byte below 0x30 in it, is searched
    // in pieces of bounded size: a phrase near its end is found, either way.
    void findsNearTheEndOfALongLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("phrase");
        QStringEncoder gbk("GBK");
        const QString line = u"字"_s.repeated(3 << 19) + u"结尾"_s + u"字"_s.repeated(9);
        QTest::newRow("GBK pairs") << QByteArray(gbk.encode(line)) << qint64(3 << 19) << u"结尾"_s;
        QTest::newRow("UTF-8 three-byte characters")
            << line.toUtf8() << qint64(3 << 19) << u"结尾"_s;
    }

    void findsNearTheEndOfALongLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, start);
        QFETCH(QString, phrase);
        const QString path = fileWith(bytes);
        QVERIFY(TextBytes(path).pieces().size() >= 3);
        const SearchHit forward = findText(path, phrase, 0, SearchDirection::Forward, 6000);
        QVERIFY(forward.found);
        QVERIFY(!forward.wrapped);
        QCOMPARE(forward.start, start);
        const SearchHit backward = findText(path, phrase, 0, SearchDirection::Backward, 6000);
        QVERIFY(backward.found);
        QVERIFY(backward.wrapped);
        QCOMPARE(backward.start, start);
    }

    // A search of a large book stopped from another thread returns, cancelled, with no hit;
    // the same search left alone finds its match.
    void aSearchStopsWhenCancelled_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("left alone") << false;
    }

    void aSearchStopsWhenCancelled()
    {
        QFETCH(bool, cancelled);
        QByteArray bytes(64 << 20, 'a');
        const qsizetype b = bytes.size() - 5000;
        bytes[b] = 'b';
        const QString path = fileWith(bytes);
        const QString query = nearMiss(4000, u'a', u'b');
        std::atomic<bool> cancel = false;
        SearchHit hit;
        std::thread search([&] {
            hit = findText(path, query, 0, SearchDirection::Forward, 6000, TextEncoding::Undecided,
                           &cancel);
        });
        cancel = cancelled;
        search.join();
        QCOMPARE(hit.cancelled, cancelled);
        QCOMPARE(hit.found, !cancelled);
        if (hit.found)
            QCOMPARE(hit.start, b - 4000);
    }

    void shownOffsets_data()
    {
        QTest::addColumn<QString>("pageStart");
        QTest::addColumn<qsizetype>("shown");
        QTest::newRow("plain text") << u"abc"_s << qsizetype(3);
        QTest::newRow("CR LF shows as one break") << u"a\r\nb"_s << qsizetype(3);
        QTest::newRow("a break right after the tag is dropped") << u"\r\nab"_s << qsizetype(2);
        QTest::newRow("a page starting with the LF of a CR LF") << u"\nab"_s << qsizetype(2);
        QTest::newRow("only the first break is dropped") << u"\r\n\r\na"_s << qsizetype(2);
    }
    void shownOffsets()
    {
        QFETCH(QString, pageStart);
        QTEST(shownLength(pageStart), "shown");
    }

    // Random texts in both code pages with stray bytes and mixed line ends, searched both
    // ways from random places for pieces of their own text and for near misses.
    void agreesWithThePlainDefinition()
    {
        const QString alphabet = u"中文諙字aAbB \u3000"_s;
        const QList<QByteArray> noise = {
            "\r\n", "\n", "\r", "\x81", "\xD6", "\xE4\xB8", "\x81\x30\x81\x30", "\x90\x30\x81\x30"};
        // UTF-16 after its mark, with lone surrogates and a character beyond the BMP.
        const QList<QByteArray> utf16Noise = {QByteArray("\r\0", 2),
                                              QByteArray("\n\0", 2),
                                              QByteArray("\x3D\xD8", 2),
                                              QByteArray("\x00\xDE", 2),
                                              QByteArray("\x3D\xD8\x00\xDE", 4),
                                              QByteArray("\x0A\x4E", 2)};
        QRandomGenerator random(11);
        for (int round = 0; round < 600; ++round) {
            const bool utf16 = round >= 400;
            const bool bigEndian = utf16 && round % 2 == 1;
            QStringEncoder encoder(utf16       ? (bigEndian ? "UTF-16BE" : "UTF-16LE")
                                   : round % 2 ? "UTF-8"
                                               : "GBK");
            QByteArray bytes = utf16 ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
            const int pieces = int(random.bounded(1, 60));
            for (int piece = 0; piece < pieces; ++piece) {
                if (random.bounded(6) == 0) {
                    if (!utf16) {
                        bytes += noise[random.bounded(int(noise.size()))];
                        continue;
                    }
                    QByteArray unit = utf16Noise[random.bounded(int(utf16Noise.size()))];
                    for (qsizetype at = 0; bigEndian && at < unit.size(); at += 2)
                        std::swap(unit[at], unit[at + 1]);
                    bytes += unit;
                } else {
                    bytes +=
                        encoder.encode(QString(alphabet[random.bounded(int(alphabet.size()))]));
                }
            }
            const QString plain = referenceText(bytes);
            QString query;
            const int length = int(random.bounded(1, 4));
            for (int i = 0; i < length; ++i)
                query += alphabet[random.bounded(int(alphabet.size()))];
            const qint64 from = random.bounded(int(plain.size()) + 1);
            const auto direction =
                random.bounded(2) ? SearchDirection::Backward : SearchDirection::Forward;
            compareWithThePlainDefinition(bytes, plain, query, from, direction);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A text of a few MB is searched in pieces on several threads: matches near every piece
    // edge, CR LF pairs cut by one and the wrap agree with the plain definition.
    void agreesAcrossPiecesOfALargeText_data()
    {
        QTest::addColumn<QList<QByteArray>>("ends");
        QTest::addColumn<QList<QByteArray>>("lines");
        const QList<QByteArray> gbkLines = {"\xD6\xD0\xCE\xC4needle", "\xD0\xCE ab", "x\xD6",
                                            "Needle\xD6\xD0"};
        QTest::newRow("lines cut at their ends")
            << QList<QByteArray>{QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}
            << gbkLines;
        // Pieces are then cut after a blank, inside a line: matches run across the cut.
        QTest::newRow("lines longer than a piece")
            << QList<QByteArray>{QByteArray(" ")} << gbkLines;
        // The mark comes first; pieces end after line ends or at a unit that is no surrogate.
        QStringEncoder utf16("UTF-16LE");
        const QList<QByteArray> utf16Lines = {
            "\xFF\xFE" + utf16.encode(u"中文needle"_s), utf16.encode(u"形 ab"_s),
            utf16.encode(u"x\U00020000"_s) + "\x3D\xD8", utf16.encode(u"Needle中"_s)};
        QTest::newRow("UTF-16: lines cut at their ends")
            << QList<QByteArray>{utf16.encode(u"\r\n"_s), utf16.encode(u"\n"_s)} << utf16Lines;
        QTest::newRow("UTF-16: lines longer than a piece")
            << QList<QByteArray>{utf16.encode(u"\U00020001"_s)} << utf16Lines;
    }

    void agreesAcrossPiecesOfALargeText()
    {
        QFETCH(QList<QByteArray>, ends);
        QFETCH(QList<QByteArray>, lines);
        QRandomGenerator random(5);
        // The first line opens the text: a mark in it stands at the start alone.
        QByteArray bytes = lines.front();
        while (bytes.size() < 3 << 20) {
            bytes += lines[random.bounded(1, int(lines.size()))];
            bytes += ends[random.bounded(int(ends.size()))];
        }
        const QString path = fileWith(bytes);
        const QString plain = referenceText(bytes);
        for (const QString &query : {u"needle"_s, u"中文"_s, u"諙"_s, u"形 ab"_s}) {
            for (const qint64 from : {qint64(0), qint64(plain.size() / 3), qint64(plain.size())}) {
                for (const auto direction : {SearchDirection::Forward, SearchDirection::Backward}) {
                    const SearchHit expected = referenceFind(plain, query, from, direction);
                    const SearchHit hit = findText(path, query, from, direction, 6000);
                    QCOMPARE(hit.found, expected.found);
                    QCOMPARE(hit.wrapped, expected.wrapped);
                    QCOMPARE(hit.start, expected.start);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"

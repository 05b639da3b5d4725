#include "pages/chapterheading.h"
#include "pages/chapterlist.h"
#include "pages/pageengine.h"
#include "pages/textbytes.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The plain definition: the offset of each heading's first character after its blanks, line
// by line through the plainly decoded text.
QList<qint64> plainHeadingOffsets(const QString &plain)
{
    QList<qint64> offsets;
    qint64 offset = 0;
    for (const QString &line : plain.split(u"\r\n"_s)) {
        if (isHeading(line)) {
            qsizetype blanks = 0;
            while (QStringView(u" \t\u3000").contains(line[blanks]))
                ++blanks;
            offsets.append(offset + blanks);
        }
        offset += line.size() + 2;
    }
    return offsets;
}

QStringList titlesOf(const ChapterTable &chapters)
{
    QStringList titles;
    for (qsizetype index = 0; index < chapters.size(); ++index)
        titles.append(chapters.title(index).toString());
    return titles;
}

QList<qint64> offsetsOf(const ChapterTable &chapters)
{
    QList<qint64> offsets;
    for (qsizetype index = 0; index < chapters.size(); ++index)
        offsets.append(chapters.offset(index));
    return offsets;
}

} // namespace

class TestChapterList final : public QObject
{
    Q_OBJECT

private:
    QString fileWith(const QByteArray &bytes) { return m_files.with(bytes); }

    TextFiles m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void chaptersOfAFile_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("words");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::addColumn<QList<qint32>>("pages");
        const QString book =
            u"楔子\r\n往事\r\n\u3000\u3000第一章 初见\r\n他第一章也没读\r\n第二章 别离\n尾"_s;
        // Offsets count CR LF for the lone LF as well; the blanks before a heading do not.
        // UTF-16 with its byte-order mark, which the offsets do not count.
        for (const char *encoding : {"GBK", "UTF-8", "UTF-16LE", "UTF-16BE"}) {
            QTest::addRow("%s book, one page", encoding)
                << QByteArray(encoding) << book << 6000
                << QStringList{u"楔子"_s, u"第一章 初见"_s, u"第二章 别离"_s}
                << QList<qint64>{0, 10, 27} << QList<qint32>{1, 1, 1};
            QTest::addRow("%s book, pages of ten", encoding)
                << QByteArray(encoding) << book << 10
                << QStringList{u"楔子"_s, u"第一章 初见"_s, u"第二章 别离"_s}
                << QList<qint64>{0, 10, 27} << QList<qint32>{1, 2, 3};
        }
        QTest::newRow("heading split by a page boundary starts on its first page")
            << QByteArray("GBK") << u"ab\r\n第一章 长夜\r\n"_s << 6 << QStringList{u"第一章 长夜"_s}
            << QList<qint64>{4} << QList<qint32>{1};
        QTest::newRow("blanks on one page, heading on the next")
            << QByteArray("UTF-8") << u"ab\r\n\u3000\u3000第一章"_s << 5 << QStringList{u"第一章"_s}
            << QList<qint64>{6} << QList<qint32>{2};
        QTest::newRow("lone CR ends a line")
            << QByteArray("GBK") << u"x\r第二回\r尾声"_s << 6000
            << QStringList{u"第二回"_s, u"尾声"_s} << QList<qint64>{3, 8} << QList<qint32>{1, 1};
        // Four units for 终章 and its CR LF, nine for the next line, eleven for the sentence.
        QTest::newRow("named headings, a sentence like a heading between them")
            << QByteArray("GBK") << u"终章\r\n完本感言：谢谢\r\n第三部分内容在此。\r\n番外1 重逢"_s
            << 6000 << QStringList{u"终章"_s, u"完本感言：谢谢"_s, u"番外1 重逢"_s}
            << QList<qint64>{0, 4, 24} << QList<qint32>{1, 1, 1};
        QTest::newRow("words below one page as six thousand")
            << QByteArray("GBK") << (QString(6000, u'a') + u"\r\n第一章"_s) << 0
            << QStringList{u"第一章"_s} << QList<qint64>{6002} << QList<qint32>{2};
    }
    void chaptersOfAFile()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, text);
        QFETCH(qint32, words);
        QFETCH(QStringList, titles);
        QFETCH(QList<qint64>, offsets);
        QFETCH(QList<qint32>, pages);
        QStringEncoder encoder(encoding.constData(), encoding.startsWith("UTF-16")
                                                         ? QStringConverter::Flag::WriteBom
                                                         : QStringConverter::Flag::Default);
        const ChapterTable chapters = listChapterTable(fileWith(encoder.encode(text)));
        QList<qint32> gotPages;
        for (const qint64 offset : offsetsOf(chapters))
            gotPages.append(pageOf(offset, words));
        QCOMPARE(titlesOf(chapters), titles);
        QCOMPARE(offsetsOf(chapters), offsets);
        QCOMPARE(gotPages, pages);
    }

    void chaptersOfAGbkNamedBookInAGbkNamedFolder()
    {
        QStringEncoder gbk("GBK");
        const QString path =
            m_files.withGbkName(gbk.encode(u"第一章 初见\r\n正文\r\n第二章 别离\r\n"_s));
        QVERIFY(!path.isEmpty());
        QCOMPARE(titlesOf(listChapterTable(path)), (QStringList{u"第一章 初见"_s, u"第二章 别离"_s}));
    }

    // Random lines of headings, near-headings and noise in bytes of both code pages, mixed
    // line ends and stray bytes: the list equals the headings of the plainly decoded text.
    void agreesWithThePlainDefinition()
    {
        const QStringList pieces = {
            u"第一章 风"_s, u"\u3000第二十回"_s, u"楔子"_s,          u"第x章"_s, u"他第三章"_s,
            u"尾声 终"_s,   u"后记了"_s,         u"字字字"_s,        u"ab"_s,    u"终章：完"_s,
            u"完本感言"_s,  u"番外篇"_s,         u"第三部分内容。"_s};
        const QList<QByteArray> ends = {"\r\n", "\n", "\r", "\n\r"};
        QRandomGenerator random(7);
        for (int round = 0; round < 300; ++round) {
            QStringEncoder encoder(round % 2 ? "UTF-8" : "GBK");
            QByteArray bytes;
            const int lines = int(random.bounded(1, 12));
            for (int line = 0; line < lines; ++line) {
                bytes += encoder.encode(pieces[random.bounded(int(pieces.size()))]);
                if (random.bounded(8) == 0)
                    bytes += char(0x81 + random.bounded(0x7E));
                bytes += ends[random.bounded(int(ends.size()))];
            }
            const QList<qint64> expected = plainHeadingOffsets(referenceText(bytes));
            QVERIFY2(offsetsOf(listChapterTable(fileWith(bytes))) == expected,
                     bytes.toHex().constData());
        }
    }

    // A text of a few MB is scanned in pieces on several threads: the headings and their
    // offsets are those of the plainly decoded text, whatever piece they fall in.
    void agreesAcrossPiecesOfALargeText_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("longLine");
        for (const char *encoding : {"GBK", "UTF-16LE", "UTF-16BE"}) {
            QTest::addRow("%s: lines of a few characters", encoding)
                << QByteArray(encoding) << false;
            // A line far longer than a piece is cut inside; the headings after it keep their
            // offsets, and the line, though made of headings, is none.
            QTest::addRow("%s: after a line longer than two pieces", encoding)
                << QByteArray(encoding) << true;
        }
    }

    void agreesAcrossPiecesOfALargeText()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, longLine);
        QStringEncoder encoder(encoding.constData());
        QRandomGenerator random(3);
        const QStringList ends = {u"\r\n"_s, u"\n"_s, u"\r"_s};
        // The byte-order mark makes the UTF-16 texts read as such.
        QByteArray bytes = encoding == "UTF-16LE"   ? QByteArray("\xFF\xFE")
                           : encoding == "UTF-16BE" ? QByteArray("\xFE\xFF")
                                                    : QByteArray();
        int chapter = 0;
        if (longLine)
            bytes += encoder.encode(u"第一章 "_s.repeated(420000) + u"\n"_s);
        const qsizetype size = bytes.size() + (3 << 20);
        while (bytes.size() < size) {
            const QString line = random.bounded(50) == 0 ? u"第%1章"_s.arg(++chapter)
                                                         : QString(int(random.bounded(80)), u'字');
            bytes += encoder.encode(line + ends[random.bounded(int(ends.size()))]);
        }
        const QList<qint64> expected = plainHeadingOffsets(referenceText(bytes));
        const QList<qint64> got = offsetsOf(listChapterTable(fileWith(bytes)));
        QCOMPARE(got.size(), chapter);
        QCOMPARE(got, expected);
    }

    // Lines far longer than a piece are cut inside: a line belongs to the piece it starts in,
    // read to its end beyond the piece, and the rest of a line that a piece starts with is no
    // line of its own. The pieces stay short.
    void headingsAroundPieceEdgesInsideLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cutAfterTheBlank");
        QTest::addColumn<QString>("title");
        QStringEncoder gbk("GBK");
        // The first cut after a piece's length is the blank at kPieceBytes - 1.
        const auto beforeBlank = [&](const QString &tail) {
            const QByteArray end = gbk.encode(tail);
            return QByteArray(kPieceBytes - 1 - end.size(), 'a') + end + ' ';
        };
        QTest::newRow("a heading cut at its blank by a piece edge")
            << beforeBlank(u"\r\n第一章"_s) +
                   gbk.encode(u"开始\r\n"_s + u"字"_s.repeated(kPieceBytes))
            << true << u"第一章 开始"_s;
        QTest::newRow("a long line ending as a heading would, after a piece edge")
            << beforeBlank(u"字"_s) + gbk.encode(u"第一章\r\n第九章 终\r\n"_s) << true
            << u"第九章 终"_s;
        const QString longLine = u"字"_s.repeated(7 << 18) + u"\r\n第九章 终\r\n"_s;
        QTest::newRow("a heading after a long line of GBK pairs")
            << QByteArray(gbk.encode(longLine)) << false << u"第九章 终"_s;
        QTest::newRow("a heading after a long line of UTF-8 characters")
            << longLine.toUtf8() << false << u"第九章 终"_s;
        // No unit of the line is a cut: the pieces start where a pair does.
        QTest::newRow("a heading after a long UTF-16 line beyond the BMP")
            << "\xFF\xFE" + QStringEncoder("UTF-16LE")
                                .encode(u"\U00020000"_s.repeated(3 << 18) + u"\r\n第九章 终\r\n"_s)
            << false << u"第九章 终"_s;
    }

    void headingsAroundPieceEdgesInsideLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cutAfterTheBlank);
        const QString path = fileWith(bytes);
        const QList<TextPiece> pieces = TextBytes(path).pieces();
        QVERIFY(pieces.size() >= 2);
        if (cutAfterTheBlank)
            QCOMPARE(pieces[1].begin, kPieceBytes);
        for (const TextPiece &piece : pieces)
            QVERIFY(piece.end - piece.begin <= kMaxPieceBytes);
        const ChapterTable chapters = listChapterTable(path);
        QCOMPARE(chapters.size(), 1);
        QTEST(chapters.title(0).toString(), "title");
        QCOMPARE(offsetsOf(chapters), plainHeadingOffsets(referenceText(bytes)));
    }
};

QTEST_GUILESS_MAIN(TestChapterList)
#include "tst_chapterlist.moc"

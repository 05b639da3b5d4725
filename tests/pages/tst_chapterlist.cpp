#include "pages/chapterlist.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

class TestChapterList final : public QObject
{
    Q_OBJECT

private:
    QString fileWith(const QByteArray &bytes) { return m_files.with(bytes); }

    TextFiles m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void headingLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("heading");
        QTest::newRow("Chinese number and 章") << u"第一章 初入江湖"_s << true;
        QTest::newRow("large Chinese number and 回") << u"第一百二十三回 大闹天宫"_s << true;
        QTest::newRow("formal numerals and 卷") << u"第叁卷"_s << true;
        QTest::newRow("ASCII digits, no blank before the title") << u"第12节风起"_s << true;
        QTest::newRow("full-width digits and 部") << u"第３部 终局"_s << true;
        QTest::newRow("blanks around the number") << u"第 100 集"_s << true;
        QTest::newRow("篇 with a colon") << u"第两千篇：再会"_s << true;
        QTest::newRow("full-width blanks before") << u"\u3000\u3000第五章 夜雨"_s << true;
        QTest::newRow("ASCII blanks and a tab before") << u"  \t第五章"_s << true;
        QTest::newRow("序章 alone") << u"序章"_s << true;
        QTest::newRow("楔子 with a title") << u"楔子 往事"_s << true;
        QTest::newRow("后记 with a full-width blank") << u"后记\u3000写在最后"_s << true;
        QTest::newRow("番外 with trailing blanks") << u"番外  "_s << true;
        QTest::newRow("forty characters") << (u"第一章 "_s + QString(36, u'字')) << true;
        QTest::newRow("forty-one characters") << (u"第一章 "_s + QString(37, u'字')) << false;
        QTest::newRow("第 inside a sentence") << u"这是他第一章也没读完的书"_s << false;
        QTest::newRow("第 with a number but no unit") << u"第一次见面"_s << false;
        QTest::newRow("第 and a unit without a number") << u"第章"_s << false;
        QTest::newRow("named heading glued to more text") << u"前言不搭后语"_s << false;
        QTest::newRow("unit only after other words") << u"第一天的章程"_s << false;
        QTest::newRow("blank line") << u"\u3000\u3000"_s << false;
        QTest::newRow("ASCII chapter word") << u"Chapter 1"_s << false;
    }
    void headingLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, heading);
        QCOMPARE(isHeading(line), heading);
    }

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
        const QList<Chapter> chapters = listChapters(fileWith(encoder.encode(text)), words);
        QStringList gotTitles;
        QList<qint64> gotOffsets;
        QList<qint32> gotPages;
        for (const Chapter &chapter : chapters) {
            gotTitles.append(chapter.title);
            gotOffsets.append(chapter.offset);
            gotPages.append(chapter.page);
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotOffsets, offsets);
        QCOMPARE(gotPages, pages);
    }

    void chaptersOfAGbkNamedBookInAGbkNamedFolder()
    {
        QStringEncoder gbk("GBK");
        const QString path =
            m_files.withGbkName(gbk.encode(u"第一章 初见\r\n正文\r\n第二章 别离\r\n"_s));
        QVERIFY(!path.isEmpty());
        QStringList titles;
        for (const Chapter &chapter : listChapters(path, 6000))
            titles.append(chapter.title);
        QCOMPARE(titles, (QStringList{u"第一章 初见"_s, u"第二章 别离"_s}));
    }

    // Random lines of headings, near-headings and noise in bytes of both code pages, mixed
    // line ends and stray bytes: the list equals the headings of the plainly decoded text.
    void agreesWithThePlainDefinition()
    {
        const QStringList pieces = {u"第一章 风"_s, u"\u3000第二十回"_s, u"楔子"_s,
                                    u"第x章"_s,     u"他第三章"_s,       u"尾声 终"_s,
                                    u"后记了"_s,    u"字字字"_s,         u"ab"_s};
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
            const QString plain = referenceText(bytes);
            QList<qint64> expected;
            qint64 offset = 0;
            for (const QString &line : plain.split(u"\r\n"_s)) {
                if (isHeading(line)) {
                    qsizetype blanks = 0;
                    while (line[blanks] == u'\u3000')
                        ++blanks;
                    expected.append(offset + blanks);
                }
                offset += line.size() + 2;
            }
            QList<qint64> got;
            for (const Chapter &chapter : listChapters(fileWith(bytes), 7))
                got.append(chapter.offset);
            QVERIFY2(got == expected, bytes.toHex().constData());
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
        const QString plain = referenceText(bytes);
        QList<qint64> expected;
        qint64 offset = 0;
        for (const QString &line : plain.split(u"\r\n"_s)) {
            if (isHeading(line))
                expected.append(offset);
            offset += line.size() + 2;
        }
        QList<qint64> got;
        for (const Chapter &chapter : listChapters(fileWith(bytes), 6000))
            got.append(chapter.offset);
        QCOMPARE(got.size(), chapter);
        QCOMPARE(got, expected);
    }

    void chapterHoldingAPage_data()
    {
        QTest::addColumn<qint64>("pageStart");
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("before the first heading: the first") << qint64(0) << qsizetype(0);
        QTest::newRow("at a heading: that chapter") << qint64(100) << qsizetype(0);
        QTest::newRow("inside a chapter: that one, not those starting later on the page")
            << qint64(150) << qsizetype(0);
        QTest::newRow("two headings before the start: the later") << qint64(320) << qsizetype(2);
        QTest::newRow("past the last") << qint64(99999) << qsizetype(3);
    }
    void chapterHoldingAPage()
    {
        QFETCH(qint64, pageStart);
        QFETCH(qsizetype, index);
        const QList<Chapter> chapters = {
            {u"a"_s, 100, 1}, {u"b"_s, 200, 2}, {u"c"_s, 300, 2}, {u"d"_s, 900, 5}};
        QCOMPARE(chapterAt(chapters, pageStart), index);
    }
};

QTEST_GUILESS_MAIN(TestChapterList)
#include "tst_chapterlist.moc"

/*
 * Checks where findCut divides a file, given an edge to search from and an end to stay before.
 * Each row names the expected offset, the kind of byte on either side of it and whether a NUL
 * stands there. A byte below 0x30 is no trail of a GBK pair, no digit of a four-byte sequence and
 * no part of a longer UTF-8 character, so a cut in front of it splits none of these.
 */
#include "pages/filecuts.h"
#include "testfiles.h"

#include <QTest>

namespace {

const QByteArray kGbkPair("\xD6\xD0");
const QByteArray kUtf8Ni("\xE4\xBD\xA0");

} // namespace

// The one rule by which the page pass, the chapter list and search cut a book into parts.
class TestFileCuts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void firstByteBelow0x30AtOrAfterTheEdge_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("edge");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("offset"); // -1 for no cut
        QTest::addColumn<LineTail>("before");
        QTest::addColumn<LineTail>("after");
        QTest::addColumn<bool>("nul");
        const auto other = LineTail::Other;
        // Past the first read of the search, inside a pair.
        QTest::newRow("in a long line of GBK pairs")
            << kGbkPair.repeated(3000) + " " + kGbkPair << qint64(1001) << kNever << qint64(6000)
            << other << other << false;
        QTest::newRow("in a UTF-8 run") << kUtf8Ni.repeated(500) + "," + kUtf8Ni << qint64(700)
                                        << kNever << qint64(1500) << other << other << false;
        QTest::newRow("before a NUL") << kGbkPair.repeated(50) + '\0' + kGbkPair << qint64(3)
                                      << kNever << qint64(100) << other << other << true;
        QTest::newRow("at the edge itself") << QByteArray("\xD6 abc") << qint64(1) << kNever
                                            << qint64(1) << other << other << false;
        QTest::newRow("a lead before a CR") << QByteArray("\xD6\xD0\xD6\rab") << qint64(1) << kNever
                                            << qint64(3) << other << LineTail::Cr << false;
        // A cut may part a CR from its LF. The two tails tell this from a lone LF, which matters
        // to code that counts line ends on both sides.
        QTest::newRow("the LF of a CR LF") << QByteArray("ab\r\ncd") << qint64(3) << kNever
                                           << qint64(3) << LineTail::Cr << LineTail::Lf << false;
        // The space stands at offset kCutSearchBytes, which is the window's last byte when the
        // search starts at 1. The leading "a" of the next row moves the space one byte further,
        // out of reach.
        QTest::newRow("the search window's last byte")
            << kGbkPair.repeated(kCutSearchBytes / 2) + " " << qint64(1) << kNever
            << qint64(kCutSearchBytes) << other << other << false;
        QTest::newRow("no byte below 0x30 within the search window")
            << "a" + kGbkPair.repeated(kCutSearchBytes / 2) + " " << qint64(1) << kNever
            << qint64(-1) << other << other << false;
        // The space at offset 4 would do, but end is 4 as well and is exclusive.
        QTest::newRow("a cut at the end is none")
            << QByteArray("\xD6\xD0\xD6\xD0 ab") << qint64(1) << qint64(4) << qint64(-1) << other
            << other << false;
        QTest::newRow("the file ends first") << kGbkPair.repeated(40) << qint64(1) << kNever
                                             << qint64(-1) << other << other << false;
    }

    void firstByteBelow0x30AtOrAfterTheEdge()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, edge);
        QFETCH(qint64, end);
        QFETCH(qint64, offset);
        const OpenFile file(m_files.with(bytes));
        // The UTF-8 row is searched as Gbk too and has to be cut by the same rule.
        const std::optional<FileCut> cut = findCut(file, edge, end, TextEncoding::Gbk);
        QCOMPARE(cut.has_value(), offset >= 0);
        // Rows that expect no cut finish here, since an empty optional has nothing to compare.
        if (!cut)
            return;
        QCOMPARE(cut->offset, offset);
        QTEST(cut->before, "before");
        QTEST(cut->after, "after");
        QTEST(cut->nul, "nul");
    }

private:
    TextFiles m_files;
};

QTEST_GUILESS_MAIN(TestFileCuts)
#include "tst_filecuts.moc"

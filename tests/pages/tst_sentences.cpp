/*
 * Checks how nextSentence cuts a text into pieces, each given as a start and a length in UTF-16
 * units. One test walks whole texts from piece to piece, the other asks for a single piece from a
 * given position, including positions outside the text.
 */
#include "pages/sentences.h"

#include <QTest>

// The pieces a page is read aloud in.

using namespace Qt::StringLiterals;

class TestSentences final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesFromTheStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("at each end mark")
            << u"风起。云涌！何人？"_s << QStringList{u"风起。"_s, u"云涌！"_s, u"何人？"_s};
        // The pieces lie at 0, 7 and 10: the two ideographic spaces at 5 and 6 belong to no piece,
        // and neither do the line ends.
        QTest::newRow("at line ends, CR LF and lone CR alike")
            << u"第一章\r\n　　风起\r云涌\n"_s << QStringList{u"第一章"_s, u"风起"_s, u"云涌"_s};
        QTest::newRow("blank lines and blanks between are passed by")
            << u"甲。  \r\n\r\n \t\n乙"_s << QStringList{u"甲。"_s, u"乙"_s};
        QTest::newRow("commas do not end one")
            << u"甲，乙，丙。"_s << QStringList{u"甲，乙，丙。"_s};
        QTest::newRow("nothing but blanks") << u" \r\n　"_s << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void piecesFromTheStart()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QStringList read;
        // Each call resumes where the last piece ended, so the loop finishes only if pieces are
        // never empty and a negative start reports that none is left.
        for (Sentence s = nextSentence(text, 0); s.start >= 0;
             s = nextSentence(text, s.start + s.length))
            read.append(text.sliced(s.start, s.length));
        QCOMPARE(read, pieces);
    }

    void fromInsideTheText_data()
    {
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        // "甲乙。\r\n丙丁！"
        QTest::newRow("at a start") << qsizetype(5) << qsizetype(5) << qsizetype(3);
        QTest::newRow("inside one, from there") << qsizetype(1) << qsizetype(1) << qsizetype(2);
        // Units 3 and 4 are the CR and LF, so the next piece is 丙丁！ at 5.
        QTest::newRow("on the line end") << qsizetype(3) << qsizetype(5) << qsizetype(3);
        QTest::newRow("before the start") << qsizetype(-4) << qsizetype(0) << qsizetype(3);
        // The text has eight units, so 8 is the first position with nothing to read; a start of -1
        // comes with length 0.
        QTest::newRow("at the end") << qsizetype(8) << qsizetype(-1) << qsizetype(0);
        QTest::newRow("past the end") << qsizetype(20) << qsizetype(-1) << qsizetype(0);
    }
    void fromInsideTheText()
    {
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        const Sentence sentence = nextSentence(u"甲乙。\r\n丙丁！", from);
        QCOMPARE(sentence.start, start);
        QCOMPARE(sentence.length, length);
    }
};

QTEST_APPLESS_MAIN(TestSentences)
#include "tst_sentences.moc"

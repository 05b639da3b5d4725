#include "pages/chapterheading.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestChapterHeading final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
};

QTEST_GUILESS_MAIN(TestChapterHeading)
#include "tst_chapterheading.moc"

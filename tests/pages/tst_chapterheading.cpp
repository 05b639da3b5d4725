/*
 * Pins down which lines isHeading takes for chapter headings and what stripBlanks cuts from the
 * ends of a line. A table row is one line with its expected answer, and rows on either side of a
 * limit show the rule between them. A heading begins, after blanks, with 第, a number and a unit,
 * or with one of a few fixed names; what follows decides the rest. A title set apart by a blank or
 * punctuation may hold sentence marks, while one glued to the unit may not.
 */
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

        // Headings: a number and a unit.
        QTest::newRow("Chinese number and 章") << u"第一章 初入江湖"_s << true;
        QTest::newRow("large Chinese number and 回") << u"第一百二十三回 大闹天宫"_s << true;
        QTest::newRow("number with 零, nothing after the unit") << u"第一百零三回"_s << true;
        QTest::newRow("formal numerals and 卷") << u"第叁卷"_s << true;
        QTest::newRow("ASCII digits, no blank before the title") << u"第12节风起"_s << true;
        QTest::newRow("full-width digits and 部") << u"第３部 终局"_s << true;
        QTest::newRow("full-width digits, glued title") << u"第１２章风起"_s << true;
        QTest::newRow("blanks around the number") << u"第 100 集"_s << true;
        QTest::newRow("篇 with a colon") << u"第两千篇：再会"_s << true;
        QTest::newRow("full-width blanks before") << u"\u3000\u3000第五章 夜雨"_s << true;
        QTest::newRow("ASCII blanks and a tab before") << u"  \t第五章"_s << true;
        QTest::newRow("a tab after the unit") << u"第六章\t归途"_s << true;
        QTest::newRow("a full-width blank after the unit") << u"第六章\u3000归途"_s << true;
        // Whatever punctuation or symbol follows the unit sets the title apart, sentence
        // marks included.
        for (const QString &separator :
             {u":"_s, u"，"_s, u","_s, u"、"_s, u"."_s, u"。"_s, u"—"_s, u"-"_s, u"·"_s, u"《"_s,
              u"「"_s, u"("_s, u"（"_s, u"【"_s, u"～"_s, u"！"_s}) {
            // The closing 。 does not count against the title here because a separator comes before
            // it; in a title glued to the unit the same mark makes the line no heading.
            QTest::addRow("%s after the unit", qPrintable(separator))
                << (u"第七章"_s + separator + u"重逢。"_s) << true;
        }
        // Fifteen is the most a glued title may have: the row with sixteen below is no heading.
        QTest::newRow("glued title of fifteen characters")
            << (u"第八章"_s + QString(15, u'字')) << true;
        QTest::newRow("glued title with a blank inside") << u"第九章初入 江湖"_s << true;
        // The limit counts 第一章 and its blank too: 4 + 36 = 40 characters pass, 4 + 37 = 41 do not.
        QTest::newRow("forty characters") << (u"第一章 "_s + QString(36, u'字')) << true;

        // Headings: a name.
        for (const QString &name : {u"序章"_s, u"序言"_s, u"楔子"_s, u"引子"_s, u"前言"_s,
                                    u"后记"_s, u"尾声"_s, u"番外"_s, u"终章"_s, u"完本感言"_s})
            QTest::addRow("%s alone", qPrintable(name)) << name << true;
        QTest::newRow("序章 with a colon") << u"序章：起源"_s << true;
        QTest::newRow("楔子 with a title") << u"楔子 往事"_s << true;
        QTest::newRow("后记 with a full-width blank") << u"后记\u3000写在最后"_s << true;
        QTest::newRow("后记 with a colon") << u"后记：致谢"_s << true;
        QTest::newRow("完本感言 with a dash") << u"完本感言——谢谢大家"_s << true;
        QTest::newRow("番外 with trailing blanks") << u"番外  "_s << true;
        // 篇 belongs to the name here, so 番外篇 can stand alone; with 章 glued on, as in a row below,
        // it is no heading.
        QTest::newRow("番外篇") << u"番外篇"_s << true;
        QTest::newRow("番外 with a Chinese number and a title") << u"番外一 小故事"_s << true;
        QTest::newRow("番外 with ASCII digits and a colon") << u"番外12：重逢"_s << true;

        // No headings.
        QTest::newRow("forty-one characters") << (u"第一章 "_s + QString(37, u'字')) << false;
        QTest::newRow("sentence after 章, glued, ending with 。")
            << u"第3章节奏很快的音乐让人心跳加速。"_s << false;
        // 部 reads as the unit after 第三, which leaves 分内容在此。 as a glued title. At six characters it
        // is short enough, so the sentence mark must rule it out.
        QTest::newRow("sentence after 部, glued, ending with 。")
            << u"第三部分内容在此。"_s << false;
        for (const QString &mark : {u"！"_s, u"？"_s, u"；"_s, u"："_s, u"，"_s, u"、"_s, u"…"_s,
                                    u"!"_s, u"?"_s, u";"_s, u":"_s, u","_s}) {
            // 回 is the unit, so the glued title is 合, the mark and 他输了: five characters, well
            // within fifteen, and only the mark can rule it out.
            QTest::addRow("glued title holding %s", qPrintable(mark))
                << (u"第一回合"_s + mark + u"他输了"_s) << false;
            QTest::addRow("glued title ending with %s", qPrintable(mark))
                << (u"第三部分内容"_s + mark) << false;
        }
        QTest::newRow("glued title of sixteen characters")
            << (u"第八章"_s + QString(16, u'字')) << false;
        QTest::newRow("第 inside a sentence") << u"这是他第一章也没读完的书"_s << false;
        // 次 is no unit, so 第 and a number are not enough.
        QTest::newRow("第 with a number but no unit") << u"第一次见面"_s << false;
        QTest::newRow("第 and a unit without a number") << u"第章"_s << false;
        QTest::newRow("named heading glued to more text") << u"前言不搭后语"_s << false;
        QTest::newRow("终章 glued to more text") << u"终章节"_s << false;
        QTest::newRow("完本 without 感言") << u"完本了"_s << false;
        // 一 could be the number of an extra chapter, but 般 follows it with no blank or punctuation
        // between.
        QTest::newRow("番外 with a number glued to more text") << u"番外一般都很短"_s << false;
        QTest::newRow("番外篇 glued to more text") << u"番外篇章"_s << false;
        // The unit must follow the number directly: 天 stands after 一, and the later 章 does not
        // count.
        QTest::newRow("unit only after other words") << u"第一天的章程"_s << false;
        QTest::newRow("blank line") << u"\u3000\u3000"_s << false;
        QTest::newRow("empty line") << QString() << false;
        QTest::newRow("ASCII chapter word") << u"Chapter 1"_s << false;
    }
    void headingLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, heading);
        // A mismatch leaves the function here. Only rows expected to be headings go on to front(),
        // which needs a line that is not empty once stripped.
        QCOMPARE(isHeading(line), heading);
        // The chapter list decodes only the lines that begin with one of these.
        if (heading)
            QVERIFY(headingFirstCharacters().contains(stripBlanks(line).front()));
    }

    void blanksStripped_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stripped");
        // The blank between 第一章 and 初见 must stay, since it sets the title apart.
        QTest::newRow("spaces, tabs and full-width blanks at both ends")
            << u" \t\u3000第一章 初见\u3000\t "_s << u"第一章 初见"_s;
        QTest::newRow("nothing to strip") << u"尾声"_s << u"尾声"_s;
        // A null and an empty QString compare equal, so the row holds whichever of the two comes
        // back.
        QTest::newRow("only blanks") << u" \u3000"_s << QString();
    }
    void blanksStripped()
    {
        QFETCH(QString, line);
        QTEST(stripBlanks(line).toString(), "stripped");
    }
};

QTEST_GUILESS_MAIN(TestChapterHeading)
#include "tst_chapterheading.moc"

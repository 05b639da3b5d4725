/*
 * Builds chapter tables from titles and offsets and checks what reading, joining and searching
 * them gives. One helper appends headings in the order given, so a list position and a table index
 * agree. The search is driven by data rows, each with its offsets, a place and the index expected
 * for it.
 */
#include "pages/chaptertable.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Heading
{
    QString title;
    qint64 offset;
};

ChapterTable tableOf(const QList<Heading> &headings)
{
    ChapterTable table;
    for (const Heading &heading : headings)
        table.append(heading.title, heading.offset);
    return table;
}

} // namespace

class TestChapterTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsEachChapter()
    {
        // The titles hold no space, one space and two, so a title has to come back whole and not
        // cut at a space.
        const QList<Heading> chapters = {
            {u"楔子"_s, 0}, {u"第一章 初见"_s, 10}, {u"第二章 别离 风雨"_s, 27}};
        const ChapterTable table = tableOf(chapters);
        QCOMPARE(table.size(), chapters.size());
        for (qsizetype index = 0; index < chapters.size(); ++index) {
            QCOMPARE(table.title(index), chapters[index].title);
            QCOMPARE(table.offset(index), chapters[index].offset);
        }
        QVERIFY(ChapterTable().isEmpty());
    }

    void tablesPutEndToEnd()
    {
        ChapterTable joined = tableOf({{u"序章"_s, 0}, {u"第一章"_s, 5}});
        // An empty table adds no entry, so the base of 40 shows only in the next join: its offsets
        // 2 and 9 become 42 and 49, while 0 and 5 stay as they were.
        joined.append(ChapterTable(), 40);
        joined.append(tableOf({{u"第二章 夜"_s, 2}, {u"后记"_s, 9}}), 40);
        QCOMPARE(joined.size(), 4);
        const QStringList titles = {u"序章"_s, u"第一章"_s, u"第二章 夜"_s, u"后记"_s};
        const QList<qint64> offsets = {0, 5, 42, 49};
        for (qsizetype index = 0; index < joined.size(); ++index) {
            QCOMPARE(joined.title(index), titles[index]);
            QCOMPARE(joined.offset(index), offsets[index]);
        }
    }

    // The chapter a place belongs to: the last one starting at or before it.
    void chapterHoldingAPlace_data()
    {
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::addColumn<qint64>("place");
        QTest::addColumn<qsizetype>("index");
        const QList<qint64> four = {100, 200, 300, 900};
        // Index 0 comes back even with no chapter at all, so it does not prove that an entry
        // exists; check for an empty table before reading a title at it.
        QTest::newRow("no chapters") << QList<qint64>{} << qint64(10) << qsizetype(0);
        QTest::newRow("before the first heading: the first") << four << qint64(0) << qsizetype(0);
        QTest::newRow("at a heading: that chapter") << four << qint64(100) << qsizetype(0);
        QTest::newRow("inside a chapter: that one, not those starting later on the page")
            << four << qint64(150) << qsizetype(0);
        QTest::newRow("two headings before the place: the later")
            << four << qint64(320) << qsizetype(2);
        QTest::newRow("past the last") << four << qint64(99999) << qsizetype(3);
        // Offsets may repeat. Place 7 matches indices 1 and 2 and gives 2, while place 6 falls
        // back to index 0, which starts at 3.
        const QList<qint64> twice = {3, 7, 7, 12};
        QTest::newRow("two at one place: the later") << twice << qint64(7) << qsizetype(2);
        QTest::newRow("just before a heading: the one before") << twice << qint64(6) << qsizetype(0);
    }
    void chapterHoldingAPlace()
    {
        QFETCH(QList<qint64>, offsets);
        QFETCH(qint64, place);
        ChapterTable table;
        for (const qint64 offset : offsets)
            table.append(u"第%1章"_s.arg(offset), offset);
        QTEST(table.chapterAt(place), "index");
    }
};

QTEST_GUILESS_MAIN(TestChapterTable)
#include "tst_chaptertable.moc"

#include "pages/chapterlist.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

ChapterTable tableOf(const QList<Chapter> &chapters)
{
    ChapterTable table;
    for (const Chapter &chapter : chapters)
        table.append(chapter.title, chapter.offset);
    return table;
}

} // namespace

class TestChapterTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsEachChapter()
    {
        const QList<Chapter> chapters = {
            {u"楔子"_s, 0, 1}, {u"第一章 初见"_s, 10, 2}, {u"第二章 别离 风雨"_s, 27, 3}};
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
        ChapterTable joined = tableOf({{u"序章"_s, 0, 1}, {u"第一章"_s, 5, 1}});
        joined.append(ChapterTable(), 40);
        joined.append(tableOf({{u"第二章 夜"_s, 2, 1}, {u"后记"_s, 9, 1}}), 40);
        QCOMPARE(joined.size(), 4);
        const QStringList titles = {u"序章"_s, u"第一章"_s, u"第二章 夜"_s, u"后记"_s};
        const QList<qint64> offsets = {0, 5, 42, 49};
        for (qsizetype index = 0; index < joined.size(); ++index) {
            QCOMPARE(joined.title(index), titles[index]);
            QCOMPARE(joined.offset(index), offsets[index]);
        }
    }

    // The chapter a place belongs to, as the list of chapters gives it.
    void chapterAtAPlace_data()
    {
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::newRow("no chapters") << QList<qint64>{};
        QTest::newRow("one at the start") << QList<qint64>{0};
        QTest::newRow("the first after some text") << QList<qint64>{5, 9, 20};
        QTest::newRow("two at one place") << QList<qint64>{3, 7, 7, 12};
    }
    void chapterAtAPlace()
    {
        QFETCH(QList<qint64>, offsets);
        QList<Chapter> chapters;
        for (const qint64 offset : offsets)
            chapters.append({u"第%1章"_s.arg(offset), offset, 1});
        const ChapterTable table = tableOf(chapters);
        for (qint64 offset = 0; offset <= 25; ++offset)
            QCOMPARE(table.chapterAt(offset), chapterAt(chapters, offset));
    }
};

QTEST_GUILESS_MAIN(TestChapterTable)
#include "tst_chaptertable.moc"

#include "pages/chaptertable.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestChapterTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsEachChapter()
    {
        const QList<Chapter> chapters = {
            {u"楔子"_s, 0, 1}, {u"第一章 初见"_s, 10, 2}, {u"第二章 别离 风雨"_s, 27, 3}};
        const ChapterTable table(chapters);
        QCOMPARE(table.size(), chapters.size());
        for (qsizetype index = 0; index < chapters.size(); ++index) {
            QCOMPARE(table.title(index), chapters[index].title);
            QCOMPARE(table.offset(index), chapters[index].offset);
        }
        QVERIFY(ChapterTable().isEmpty());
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
        const ChapterTable table(chapters);
        for (qint64 offset = 0; offset <= 25; ++offset)
            QCOMPARE(table.chapterAt(offset), chapterAt(chapters, offset));
    }
};

QTEST_GUILESS_MAIN(TestChapterTable)
#include "tst_chaptertable.moc"

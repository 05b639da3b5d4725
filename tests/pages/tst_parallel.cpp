#include "pages/parallel.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

// What a failing part throws: its own index.
struct PartFailure
{
    qsizetype index;
};

// The index of the part whose failure reached the caller, -1 for none, and what the run gave.
struct Outcome
{
    qsizetype thrown = -1;
    qsizetype returned = -1;
};

Outcome runAndCatch(qsizetype count, const std::function<bool(qsizetype)> &work)
{
    Outcome outcome;
    try {
        outcome.returned = runParts(count, work);
    } catch (const PartFailure &failure) {
        outcome.thrown = failure.index;
    }
    return outcome;
}

} // namespace

// Parts of one text run side by side; what reaches the caller is decided by index alone.
class TestParallel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFailingPartReachesTheCaller_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<int>("ending"); // the part the text ends in, -1 for none
        QTest::addColumn<int>("thrown");
        QTest::addColumn<int>("returned");
        QTest::newRow("no parts") << 0 << QList<int>() << -1 << -1 << 0;
        QTest::newRow("all parts go on") << 5 << QList<int>() << -1 << -1 << 5;
        QTest::newRow("the text ends in a middle part") << 5 << QList<int>() << 2 << -1 << 2;
        QTest::newRow("every part fails")
            << 9 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << -1 << 0 << -1;
        QTest::newRow("two late parts fail") << 8 << QList<int>{6, 3} << -1 << 3 << -1;
        QTest::newRow("a part before the text's end fails")
            << 6 << QList<int>{1, 4} << 3 << 1 << -1;
        QTest::newRow("a part after the text's end fails is void")
            << 6 << QList<int>{4, 5} << 2 << -1 << 2;
        QTest::newRow("the last part fails") << 4 << QList<int>{3} << -1 << 3 << -1;
    }

    void firstFailingPartReachesTheCaller()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, failing);
        QFETCH(int, ending);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        const Outcome outcome = runAndCatch(count, [&](qsizetype index) {
            ++runs[size_t(index)];
            if (failing.contains(int(index)))
                throw PartFailure{index};
            return index != ending;
        });
        QTEST(int(outcome.thrown), "thrown");
        QTEST(int(outcome.returned), "returned");
        // A failure stops no other part: each runs once.
        for (const std::atomic<int> &run : runs)
            QCOMPARE(run.load(), 1);
    }

    // Part 0 fails only once part 1 has failed: the earlier index wins, not the earlier failure.
    void lowestIndexWinsOverEarlierFailure()
    {
        if (std::thread::hardware_concurrency() < 2)
            QSKIP("one processor runs the parts one after another");
        std::atomic<bool> secondFailed = false;
        const Outcome outcome = runAndCatch(2, [&](qsizetype index) -> bool {
            if (index == 1) {
                secondFailed = true;
                throw PartFailure{index};
            }
            while (!secondFailed)
                std::this_thread::yield();
            throw PartFailure{index};
        });
        QCOMPARE(outcome.thrown, 0);
    }

    // Parts telling of the text's end side by side, a late one first: the lowest one is kept,
    // and only the parts after it are told to give up.
    void theLowestPartHoldingTheEndIsKept()
    {
        constexpr qsizetype kCount = 64;
        TextEnd end(kCount);
        QVERIFY(!end.foundBefore(kCount - 1));
        end.foundIn(kCount - 1);
        runParts(kCount, [&](qsizetype index) {
            if (index >= 10)
                end.foundIn(index);
            return true;
        });
        QVERIFY(!end.foundBefore(10));
        QVERIFY(end.foundBefore(11));
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"

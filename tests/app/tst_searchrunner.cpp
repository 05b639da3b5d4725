/*
 * Checks which searches of a SearchRunner answer when several are started, one is cancelled or the
 * runner is deleted. A HeldPool keeps the searches waiting, so a test can act between start() and
 * the search itself without racing a thread. release() then lets them run, and the results
 * collected through the signals are compared with the data row.
 */
#include "app/searchrunner.h"
#include "heldpool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Searches run on the pool and answer in the event loop; only the last one started answers,
// and none once cancelled.
class TestSearchRunner final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Written once for all tests. The words start at 0, 4, 8, 14 and 18, so a forward search
        // from 0 finds "two" at 4 and "three" at 8. The file is closed at the end of this
        // function, before any search reads it.
        QFile book(m_dir.filePath(u"book.txt"_s));
        QVERIFY(book.open(QIODevice::WriteOnly) && book.write("one two three two one\n") > 0);
    }

    void onlyTheLastSearchAnswers_data()
    {
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("answered");
        QTest::addColumn<QList<qint64>>("starts");
        QTest::newRow("one search")
            << QStringList{u"two"_s} << false << QStringList{u"two"_s} << QList<qint64>{4};
        QTest::newRow("a new search supersedes the one waiting")
            << QStringList{u"two"_s, u"three"_s} << false << QStringList{u"three"_s}
            << QList<qint64>{8};
        QTest::newRow("cancelled")
            << QStringList{u"two"_s} << true << QStringList() << QList<qint64>();
    }

    void onlyTheLastSearchAnswers()
    {
        QFETCH(QStringList, queries);
        QFETCH(bool, cancelled);
        SearchRunner runner(nullptr);
        QStringList answered;
        QList<qint64> starts;
        connect(&runner, &SearchRunner::finished, this,
                [&](const SearchRequest &request, const SearchHit &hit) {
                    answered.append(request.query);
                    starts.append(hit.start);
                });
        bool failed = false;
        connect(&runner, &SearchRunner::failed, this, [&] { failed = true; });
        HeldPool pool;
        for (const QString &query : std::as_const(queries))
            runner.start({m_dir.filePath(u"book.txt"_s), query, 0, SearchDirection::Forward, 6000});
        if (cancelled)
            runner.cancel();
        // Nothing may answer from within start() while the pool is held.
        QVERIFY(answered.isEmpty());
        pool.release();
        // Compared straight after release(), so the answers must have been delivered by the time
        // it returns.
        QTEST(answered, "answered");
        QTEST(starts, "starts");
        QVERIFY(!failed);
    }

    // Gone while its search waits for a thread: the search still runs, stopped, and nothing
    // comes back.
    void aRunnerGoneWhileItsSearchWaitsAnswersNothing()
    {
        // On the heap, so it can be deleted while its search is still queued. The search must then
        // run without needing the runner.
        auto *runner = new SearchRunner(nullptr);
        bool answered = false;
        connect(runner, &SearchRunner::finished, this, [&] { answered = true; });
        HeldPool pool;
        runner->start({m_dir.filePath(u"book.txt"_s), u"two"_s, 0, SearchDirection::Forward, 6000});
        delete runner;
        pool.release();
        QVERIFY(!answered);
    }

private:
    QTemporaryDir m_dir;
};

// The answers need an event loop but no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSearchRunner)
#include "tst_searchrunner.moc"

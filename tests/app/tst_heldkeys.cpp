#include "app/heldkeys.h"

#include <QTest>

// Each row is a key held from time 0: the first press, then the window system's repeats after
// its delay of 660 ms, one every 40 ms until the release. Each event reaches the reader 1 ms
// after it was made, or once the turn before it has ended; a turn takes turnMs.
class TestHeldKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropsOnlyWhatQueuedDuringATurn_data()
    {
        QTest::addColumn<int>("turnMs");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<qint64>("serverClock");
        QTest::addColumn<QString>("turns");
        QTest::newRow("a single press turns one page") << 250 << 100 << true << 0LL << "T";
        QTest::newRow("fast turns follow every repeat") << 10 << 860 << true << 0LL << "TTTTTT";
        QTest::newRow("repeats made while a slow turn ran are dropped")
            << 250 << 1100 << true << 0LL << "TT......T...";
        QTest::newRow("a window-system clock far from ours changes nothing")
            << 250 << 1100 << true << -987654321LL << "TT......T...";
        QTest::newRow("presses that are no repeats always turn")
            << 250 << 1100 << false << 0LL << "TTTTTTTTTTTT";
    }
    void dropsOnlyWhatQueuedDuringATurn()
    {
        QFETCH(int, turnMs);
        QFETCH(int, heldMs);
        QFETCH(bool, repeats);
        QFETCH(qint64, serverClock);
        QFETCH(QString, turns);
        QList<qint64> made{0};
        for (qint64 at = 660; at < heldMs; at += 40)
            made.append(at);
        const qint64 ourClock = 5000000;
        HeldKeys keys;
        qint64 busyUntil = 0;
        QString seen;
        for (qsizetype i = 0; i < made.size(); ++i) {
            const qint64 now = qMax(made.at(i) + 1, busyUntil);
            const bool turn = keys.admits(
                repeats && i > 0, quint64(made.at(i) + serverClock + ourClock), now + ourClock);
            if (turn) {
                busyUntil = now + turnMs;
                keys.turnEnded(busyUntil + ourClock);
            }
            seen += turn ? QLatin1Char('T') : QLatin1Char('.');
        }
        QCOMPARE(seen, turns);
    }
};

QTEST_GUILESS_MAIN(TestHeldKeys)
#include "tst_heldkeys.moc"

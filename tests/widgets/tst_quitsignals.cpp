#include "widgets/quitsignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>

class TestQuitSignals final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each signal is raised once: after its first, it ends the program again.
    void aSignalQuitsTheRunningLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aSignalQuitsTheRunningLoop()
    {
        QFETCH(int, signal);
        quitOnTerminationSignals();
        QSignalSpy quitting(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        // Ends a loop that the signal left running, so that the case fails instead of hanging.
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(30000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"

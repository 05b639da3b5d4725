#include "widgets/windowplacement.h"

#include <QTest>

class TestWindowPlacement final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheAvailableArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        QTest::newRow("room enough: the first size, centred")
            << QRect(0, 0, 1280, 1024) << QMargins() << QRect(223, 245, 834, 533);
        QTest::newRow("the frame is centred with the window, not below it")
            << QRect(0, 0, 1280, 1024) << QMargins(4, 24, 4, 4) << QRect(223, 255, 834, 533);
        QTest::newRow("a screen lower than window and frame shrinks the height only")
            << QRect(0, 0, 960, 540) << QMargins(0, 24, 0, 0) << QRect(63, 24, 834, 516);
        QTest::newRow("a panel's share of the screen is left free")
            << QRect(0, 32, 960, 508) << QMargins() << QRect(63, 32, 834, 508);
        QTest::newRow("a narrow screen shrinks the width")
            << QRect(0, 0, 800, 600) << QMargins(2, 2, 2, 2) << QRect(2, 33, 796, 533);
        QTest::newRow("a second screen to the right")
            << QRect(1920, 0, 1280, 1024) << QMargins() << QRect(2143, 245, 834, 533);
    }
    void fitsTheAvailableArea()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        QCOMPARE(fittedGeometry(QSize(834, 533), available, frame), client);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"

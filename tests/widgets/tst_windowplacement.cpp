/*
 * Checks the arithmetic that places a window: a first size centred in a screen's free area, and a
 * saved place brought back onto one of the screens present. Qt Test runs each _data function, then
 * the test of the same name once per row, which fetches its columns by name. Screens are plain
 * rectangles, so no display is needed. Expected rectangles are client areas, with the frame's
 * margins outside them.
 */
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
        // Window and frame measure 842 by 561, so the frame's top is at (1024 - 561) / 2, rounded
        // down to 231, and the client area starts 24 below it, at 255.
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
        // The expected rectangles of all rows are worked out from this size; changing it means
        // working them out again.
        QCOMPARE(fittedGeometry(QSize(834, 533), available, frame), client);
    }

    void aSavedPlaceComesBackOnAScreen_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QList<QRect>>("availableAreas");
        QTest::addColumn<QRect>("restored");
        // A screen with a panel along its bottom, and a larger one to its right.
        const QList<QRect> one{QRect(0, 0, 1280, 984)};
        const QList<QRect> two{QRect(0, 0, 1280, 984), QRect(1280, 0, 1920, 1080)};
        const QMargins frame(4, 24, 4, 4);
        QTest::newRow("inside, frame and all: as it was")
            << QRect(60, 50, 1100, 800) << frame << one << QRect(60, 50, 1100, 800);
        QTest::newRow("the frame filling the area, as a maximised window's: as it was")
            << QRect(4, 24, 1272, 956) << frame << one << QRect(4, 24, 1272, 956);
        QTest::newRow("no frame known yet: the client area alone")
            << QRect(0, 0, 1280, 984) << QMargins() << one << QRect(0, 0, 1280, 984);
        QTest::newRow("the title bar above the top of the area: moved down")
            << QRect(60, 10, 1100, 800) << frame << one << QRect(60, 24, 1100, 800);
        // Both axes move: the right edge with its margin allows x = 1280 - 4 - 1100 = 176, and the
        // bottom, overrun by 3, allows y = 984 - 4 - 800 = 180.
        QTest::newRow("over the right edge: the size kept, moved in")
            << QRect(223, 183, 1100, 800) << frame << one << QRect(176, 180, 1100, 800);
        QTest::newRow("over the panel: moved up")
            << QRect(60, 300, 800, 700) << frame << one << QRect(60, 280, 800, 700);
        QTest::newRow("larger than the screen: shrunk to it")
            << QRect(0, 0, 1400, 1100) << QMargins() << one << QRect(0, 0, 1280, 984);
        QTest::newRow("larger, with a frame: shrunk, the frame inside")
            << QRect(100, 100, 1400, 1100) << frame << one << QRect(4, 24, 1272, 956);
        QTest::newRow("on the second screen: as it was")
            << QRect(1400, 100, 1600, 900) << frame << two << QRect(1400, 100, 1600, 900);
        QTest::newRow("on a screen that is gone: on the nearest, its size kept")
            << QRect(1400, 100, 1100, 800) << frame << one << QRect(176, 100, 1100, 800);
        // The client area has 280 of its 600 columns on the first screen and 320 on the second, so
        // it moves right until its left margin of 4 fits: 1280 + 4 = 1284.
        QTest::newRow("across two screens: on the one it covers most")
            << QRect(1000, 100, 600, 400) << frame << two << QRect(1284, 100, 600, 400);
    }
    void aSavedPlaceComesBackOnAScreen()
    {
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QList<QRect>, availableAreas);
        QFETCH(QRect, restored);
        // An empty result becomes a null rectangle, which no row expects, so the row fails instead
        // of reading an empty optional.
        QCOMPARE(restoredGeometry(client, frame, availableAreas).value_or(QRect()), restored);
    }

    void noScreenRestoresNothing()
    {
        QCOMPARE(restoredGeometry(QRect(60, 50, 800, 600), QMargins(4, 24, 4, 4), {}),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"

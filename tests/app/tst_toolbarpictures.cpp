/*
 * Draws the toolbar pictures and the application icon and checks their pixels, not stored copies
 * of them. argb() brings each pixmap into one image format, and the helpers then count black and
 * white pixels or measure the drawn area. The limits leave room for fonts and smoothing that
 * differ between systems.
 */
#include "app/toolbarpictures.h"

#include <QImage>
#include <QTest>

namespace {

bool isBlack(QRgb pixel)
{
    // Blended pixels on the edge of a letter miss these limits, so only clearly black ones count.
    return qAlpha(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) > 200 && qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
}

// The box around every pixel that is at least half opaque.
QRect inkBounds(const QImage &image)
{
    // Starts as a null rectangle, which takes over the first pixel's box when united with it. An
    // image without ink leaves it null, with a width and height of 0.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage argb(const QPixmap &pixmap)
{
    // With one format for all, comparing two images compares their pixels and not the way they are
    // stored.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Valid indexes run from 0 to 4, so this number itself is the first one without a picture. A new
// picture needs a higher count here and a data row of its own.
constexpr int pictureCount = 5;

} // namespace

class TestToolbarPictures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureIsOutlinedWordOnClearGround_data();
    void pictureIsOutlinedWordOnClearGround();
    void picturesAreAllDifferent();
    void unknownIndexGivesNoPicture_data();
    void unknownIndexGivesNoPicture();
    void iconIsDrawnAtEachSize_data();
    void iconIsDrawnAtEachSize();
};

void TestToolbarPictures::pictureIsOutlinedWordOnClearGround_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("0 open file") << 0;
    QTest::newRow("1 chevron and sidebar") << 1;
    QTest::newRow("2 settings") << 2;
    QTest::newRow("3 exit") << 3;
    QTest::newRow("4 about, Chinese and Latin mixed") << 4;
}

void TestToolbarPictures::pictureIsOutlinedWordOnClearGround()
{
    QFETCH(int, index);
    const QImage image = argb(toolbarPicture(index));
    QCOMPARE(image.size(), QSize(60, 20));

    for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 19), QPoint(59, 19)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);

    int black = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The test result adds as 0 or 1.
            black += isBlack(image.pixel(x, y));
            white += isWhite(image.pixel(x, y));
        }
    }
    QVERIFY2(black >= 60, qPrintable(QStringLiteral("%1 black pixels").arg(black)));
    QVERIFY2(white >= 30, qPrintable(QStringLiteral("%1 white pixels").arg(white)));

    // Scaled to fit: the word fills the picture in one direction and is cut in neither.
    const QRect ink = inkBounds(image);
    // The word may use the 58 x 18 pixels inside a border of one pixel. Coming within 4 pixels of
    // that width or 2 of that height is enough, since a word scaled evenly fills only one
    // direction.
    QVERIFY2(
        ink.width() >= 54 || ink.height() >= 16,
        qPrintable(QStringLiteral("ink covers only %1 x %2").arg(ink.width()).arg(ink.height())));
    // Columns 1 to 58 and rows 1 to 18 are allowed. Ink in the outermost row or column would mean
    // a letter may be cut off.
    QVERIFY2(QRect(1, 1, 58, 18).contains(ink),
             qPrintable(QStringLiteral("ink reaches the edge: %1,%2 %3 x %4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
}

// Identical pictures would mean the characters fell back to one missing-glyph box.
void TestToolbarPictures::picturesAreAllDifferent()
{
    QList<QImage> images;
    for (int index = 0; index < pictureCount; ++index)
        images << argb(toolbarPicture(index));
    // The second index starts above the first, so each of the ten pairs is compared once and no
    // picture with itself.
    for (int first = 0; first < pictureCount; ++first)
        for (int second = first + 1; second < pictureCount; ++second)
            QVERIFY2(images.at(first) != images.at(second),
                     qPrintable(QStringLiteral("%1 and %2 are the same").arg(first).arg(second)));
}

void TestToolbarPictures::unknownIndexGivesNoPicture_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    QTest::newRow("one past the last") << pictureCount;
}

void TestToolbarPictures::unknownIndexGivesNoPicture()
{
    QFETCH(int, index);
    QVERIFY(toolbarPicture(index).isNull());
}

void TestToolbarPictures::iconIsDrawnAtEachSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void TestToolbarPictures::iconIsDrawnAtEachSize()
{
    QFETCH(int, size);
    const QIcon icon = applicationIcon();
    // A size missing from the list would make the icon scale another one instead of using a
    // drawing made for it.
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // The ratio of 1.0 keeps the pixmap at the asked number of pixels on a high-density screen
    // too.
    const QImage image = argb(icon.pixmap(QSize(size, size), 1.0));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    // An eighth down from the top in the middle column, such as (8, 2) at 16 px or (128, 32) at
    // 256 px: the shape must reach close to the top edge while the corners stay clear.
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 8)), 255);
}

// Pixmaps need a GUI application, so the variant without one would not do here.
QTEST_MAIN(TestToolbarPictures)
#include "tst_toolbarpictures.moc"

/*
 * Draws the toolbar captions and the program icon as vector paths on transparent pixmaps. A
 * caption goes from pictureShape, which turns text into a path, through fitted, which scales it to
 * the picture, to paintOutlined. The icon is drawn by iconPixmap in a square of 256 units, once
 * for each size. Both entry points need a QGuiApplication, as pixmaps and fonts do.
 */
#include "app/toolbarpictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace {

constexpr QSize pictureSize(60, 20);
// Room for the outline, which the stroke draws half outside the glyphs.
constexpr qreal pictureMargin = 2.0;
constexpr qreal outlineWidth = 2.0;

QFont captionFont()
{
    QFont font;
    // Tried in order, so a system without SimSun falls back to the Noto fonts.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setBold(true);
    font.setPixelSize(32);
    return font;
}

QPainterPath textPath(const QString &text)
{
    QPainterPath path;
    path.addText(0, 0, captionFont(), text);
    return path;
}

// A chevron as tall as the Chinese characters that follow it, pointing left.
QPainterPath chevronThenText(const QString &text)
{
    const QPainterPath word = textPath(text);
    const QRectF glyphs = word.boundingRect();
    // The sizes follow the glyphs' height: 30 gives a chevron 24 high and 13.2 wide, with arms
    // 6.72 thick along x and a gap of 7.2 before the text.
    const qreal height = glyphs.height() * 0.8;
    const qreal width = height * 0.55;
    const qreal arm = height * 0.28;
    const qreal top = glyphs.center().y() - height / 2;
    const qreal left = glyphs.left() - width - height * 0.3;

    QPainterPath path;
    path.moveTo(left, top + height / 2);
    path.lineTo(left + width - arm, top);
    path.lineTo(left + width, top);
    path.lineTo(left + arm, top + height / 2);
    path.lineTo(left + width, top + height);
    path.lineTo(left + width - arm, top + height);
    path.closeSubpath();
    path.addPath(word);
    return path;
}

QPainterPath pictureShape(int index)
{
    switch (index) {
    case 0:
        return textPath(QStringLiteral("打开文件"));
    case 1:
        return chevronThenText(QStringLiteral("侧边栏"));
    case 2:
        return textPath(QStringLiteral("系统设置"));
    case 3:
        return textPath(QStringLiteral("退出系统"));
    case 4:
        return textPath(QStringLiteral("关于Kavrin"));
    default:
        return {};
    }
}

// Scales the shape, keeping its proportions, to the largest size that fits the area.
QPainterPath fitted(const QPainterPath &shape, const QRectF &area)
{
    const QRectF bounds = shape.boundingRect();
    // The tighter side decides: a shape of 112 x 28 in 56 x 16 gets min(0.5, 0.571) = 0.5 and
    // becomes 56 x 14. The shape must have a width and a height, as both are divisors.
    const qreal scale = qMin(area.width() / bounds.width(), area.height() / bounds.height());
    QTransform transform;
    // Points pass through these steps last to first: the shape's centre moves to the origin, the
    // shape is scaled there, then goes to the area's centre.
    transform.translate(area.center().x(), area.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(shape);
}

// The outline's stroke goes first so the fill covers its inner half.
void paintOutlined(QPainter &painter, const QPainterPath &path, const QColor &fill,
                   const QColor &outline)
{
    painter.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
}

// One page of the open book in the icon's 256-unit square; side is -1 for the left page.
QPainterPath bookPage(qreal side, qreal outer, qreal lift)
{
    QPainterPath page;
    // The spine is x = 128 and y grows downward, so a positive lift lowers the page. With side -1,
    // outer 96 and lift 0 the outer edge is x = 32, from y 66 to 190.
    page.moveTo(128, 86 + lift);
    page.quadTo(128 + side * outer / 2, 56 + lift, 128 + side * outer, 66 + lift);
    page.lineTo(128 + side * outer, 190 + lift);
    page.quadTo(128 + side * outer / 2, 180 + lift, 128, 206 + lift);
    page.closeSubpath();
    return page;
}

// Small sizes leave out the detail that would only blur: the character needs 48 pixels,
// the lines of text 32.
QPixmap iconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    // The width of one real pixel in drawing units: 16 at size 16, 1 at size 256.
    const qreal devicePixel = 256.0 / size;

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0xc6, 0x3b, 0x2e));
    tile.setColorAt(1, QColor(0x8a, 0x17, 0x1c));
    // Whole pixels for the tile's edges, and the book's one-pixel lines on pixel centres.
    const qreal margin = std::ceil(8 / devicePixel) * devicePixel;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(margin, margin, 256 - 2 * margin, 256 - 2 * margin), 44, 44);
    if (size < 48)
        painter.translate(devicePixel / 2, devicePixel / 2);

    const QColor ink(0x6e, 0x12, 0x16);
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    // Reaches 8 units further out and 10 lower than the pages drawn over it, so a rim stays
    // visible.
    painter.drawPath(bookPage(-1, 104, 10).united(bookPage(1, 104, 10)));

    // Never thinner than one pixel: 4 units are enough from size 64 up, below that devicePixel
    // takes over.
    painter.setPen(QPen(ink, qMax(4.0, devicePixel), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xff, 0xfa, 0xee));
    painter.drawPath(bookPage(-1, 96, 0));
    painter.drawPath(bookPage(1, 96, 0));

    if (size >= 32) {
        painter.setPen(
            QPen(QColor(0xb8, 0xa4, 0x94), qMax(6.0, devicePixel), Qt::SolidLine, Qt::RoundCap));
        for (const qreal y : {110, 132, 154, 176}) {
            painter.drawLine(QPointF(146, y - 6), QPointF(212, y - 10));
            // The left page gets lines only at sizes from 32 to 47; from 48 the character takes
            // their place.
            if (size < 48)
                painter.drawLine(QPointF(44, y - 10), QPointF(110, y - 6));
        }
    }
    if (size >= 48) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(fitted(textPath(QStringLiteral("阅")), QRectF(44, 94, 68, 72)));
    }
    return pixmap;
}

} // namespace

QPixmap toolbarPicture(int index, const QColor &fill, const QColor &outline)
{
    const QPainterPath shape = pictureShape(index);
    if (shape.isEmpty())
        return {};
    QPixmap pixmap(pictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a margin of 2 the caption may fill 56 x 16, from (2, 2) to (58, 18).
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(pictureSize))
                            .adjusted(pictureMargin, pictureMargin, -pictureMargin, -pictureMargin);
    paintOutlined(painter, fitted(shape, area), fill, outline);
    return pixmap;
}

QIcon applicationIcon()
{
    static constexpr std::array sizes{16, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : sizes)
        icon.addPixmap(iconPixmap(size));
    return icon;
}

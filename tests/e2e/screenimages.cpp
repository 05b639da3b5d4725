/*
 * Turns screenshots into numbers the cases can compare, by walking them pixel by pixel as RGB32.
 */
#include "e2e/screenimages.h"

#include <QSet>
#include <algorithm>
#include <cstdlib>

namespace {

template <typename Visit> void forEachPixel(const QImage &image, Visit visit)
{
    // RGB32 stores one QRgb per pixel with opaque alpha, so the cast below holds and alpha never
    // makes two colours differ.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            visit(x, y, line[x]);
    }
}

} // namespace

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    forEachPixel(image, [&](int, int, QRgb pixel) { colours.insert(pixel); });
    return int(colours.size());
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    forEachPixel(image, [&](int, int, QRgb pixel) { dark += qGray(pixel) < 96 ? 1 : 0; });
    return dark;
}

bool showsText(const QImage &image)
{
    // Anti-aliased glyphs bring many shades; a few hundred stroke pixels make a line or two.
    return distinctColours(image) >= 16 && darkPixels(image) >= 300;
}

int differingPixels(const QImage &a, const QImage &b)
{
    // Checked first because the walk reads b at a's coordinates. Two null images have equal sizes
    // and give 0.
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    const QImage other = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    forEachPixel(a, [&](int x, int y, QRgb pixel) {
        const QRgb theirs = other.pixel(x, y);
        const int delta = std::abs(qRed(pixel) - qRed(theirs)) +
                          std::abs(qGreen(pixel) - qGreen(theirs)) +
                          std::abs(qBlue(pixel) - qBlue(theirs));
        // Slight shade changes are ignored: 8 off in each channel sums to 24 and does not count,
        // while 9, 8 and 8 sum to 25 and do.
        differing += delta > 24 ? 1 : 0;
    });
    return differing;
}

#pragma once

#include <QImage>

// Measures on screenshots: whether an area shows text, and how much two captures differ.
int distinctColours(const QImage &image);
// Pixels much darker than any page background the cases use: the strokes of text.
int darkPixels(const QImage &image);
bool showsText(const QImage &image);
// Pixels of two same-sized images that differ visibly; every pixel when the sizes differ.
int differingPixels(const QImage &a, const QImage &b);

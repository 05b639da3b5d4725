#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class ReaderProcess;

// Where the reader window's parts sit in its client area at its start size, the sidebar shown.
namespace ReaderLayout {
constexpr int Width = 834;
constexpr int Height = 533;
constexpr int ReadingLeft = 169 + 5; // sidebar, then splitter
constexpr int BarHeight = 30;
constexpr QRect ReadingView{ReadingLeft, BarHeight, Width - ReadingLeft, Height - 2 * BarHeight};
// The view without the bands where the engine draws its scroll bars, which come and go.
constexpr QRect PageText = ReadingView.adjusted(0, 0, -20, -20);
// A point on the page, away from its edges.
constexpr QPoint InPage{ReadingLeft + 300, BarHeight + 200};
} // namespace ReaderLayout

// The area of the reader's window once it shows text, two captures in a row agree (so that a
// later comparison never catches the engine half-way) and it differs from differentFrom, when
// given; a null image when that does not happen within timeoutMs.
QImage settledArea(const ReaderProcess &reader, const QRect &area, const QImage &differentFrom = {},
                   int timeoutMs = 30000);

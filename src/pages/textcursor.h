#pragma once

#include "pages/textbytes.h"

#include <QList>
#include <QString>

// A point between two characters of the text: its byte and what the text before it counts.
struct TextCursor
{
    qsizetype pos = 0;
    ScanState state;
};

// Steps whole characters until the cursor's byte reaches byteLimit or its units reach
// unitLimit, whichever comes first; it may end a character past either.
void advance(const TextView &text, TextCursor &cursor, qsizetype byteLimit, qint64 unitLimit);

// The first CR or LF byte in [from, end), or end.
qsizetype findLineEnd(const TextView &text, qsizetype from, qsizetype end);

// The point a piece starts from, its units counted from the piece's start.
TextCursor pieceStart(const TextPiece &piece);

// The point at the start of each piece, given the units each piece counts.
QList<TextCursor> pieceStarts(const QList<TextPiece> &pieces, const QList<qint64> &units);

// The first character boundary at offset units or after, starting from the piece it lies in.
TextCursor cursorAtUnits(const TextBytes &text, const QList<TextPiece> &pieces,
                         const QList<TextCursor> &starts, qint64 units);

// The normalised text from the cursor on, until its byte reaches byteLimit or maxUnits units
// are made; the cursor ends after the characters taken.
QString decodeFrom(const TextView &text, TextCursor &cursor, qsizetype byteLimit, qint64 maxUnits);

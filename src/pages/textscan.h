#pragma once

#include "base/mappingguard.h"
#include "pages/parallel.h"
#include "pages/textdecoder.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A text file's bytes as the page engine reads them: up to the first NUL, in the code page
// the engine picks for them, mapped rather than copied.
class TextBytes final
{
public:
    // Anything but a regular file reads as an empty text. Throws AppError when it cannot be read.
    explicit TextBytes(const QString &path);

    const uchar *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    TextEncoding encoding() const { return m_encoding; }

private:
    QFile m_file;
    QByteArray m_copy;
    const uchar *m_data = nullptr;
    // A file cut short while it is read must not bring the program down.
    std::optional<MappingGuard> m_guard;
    qsizetype m_size = 0;
    TextEncoding m_encoding = TextEncoding::Gbk;
};

// A point between two characters of the text: its byte and what the text before it counts.
struct TextCursor
{
    qsizetype pos = 0;
    ScanState state;
};

constexpr qint64 kNoUnitLimit = std::numeric_limits<qint64>::max();

// Steps whole characters until the cursor's byte reaches byteLimit or its units reach
// unitLimit, whichever comes first; it may end a character past either.
void advance(const TextBytes &text, TextCursor &cursor, qsizetype byteLimit, qint64 unitLimit);

// The first CR or LF byte in [from, end), or end.
qsizetype findLineEnd(const TextBytes &text, qsizetype from, qsizetype end);

// A stretch of the text that starts right after a line end byte (or at the text's start), so
// that its first character starts there from a state known without the bytes before it.
struct TextPiece
{
    qsizetype begin;
    qsizetype end;
};

// The text cut into pieces of about a mebibyte for work on every processor.
QList<TextPiece> splitText(const TextBytes &text);

// The point a piece starts from, its units counted from the piece's start.
TextCursor pieceStart(const TextBytes &text, const TextPiece &piece);

// The point at the start of each piece, counted on every processor.
QList<TextCursor> pieceStarts(const TextBytes &text, const QList<TextPiece> &pieces);

// The first character boundary at offset units or after, starting from the piece it lies in.
TextCursor cursorAtUnits(const TextBytes &text, const QList<TextPiece> &pieces,
                         const QList<TextCursor> &starts, qint64 units);

// The normalised text from the cursor on, until its byte reaches byteLimit or maxUnits units
// are made; the cursor ends after the characters taken.
QString decodeFrom(const TextBytes &text, TextCursor &cursor, qsizetype byteLimit, qint64 maxUnits);

// The bytes that decode to text in that code page; empty when some character has none.
QByteArray encodeText(QStringView text, TextEncoding encoding);

// Units per page as the display cuts them.
qint32 pageUnits(qint32 wordsPerPage);

// The 1-based page holding the unit at offset.
qint32 pageOf(qint64 offset, qint32 wordsPerPage);

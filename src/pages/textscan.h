#pragma once

#include "pages/filechunks.h"
#include "pages/textdecoder.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The most bytes one character takes.
constexpr qsizetype kLongestCharacter = 4;

// A stretch of the text cut where a character starts from a state known without the bytes
// before it: after a line end byte or, in a line too long to wait for, after a byte below
// 0x30 (a character of its own in both code pages); the first starts at the text's start.
struct TextPiece
{
    qsizetype begin;
    qsizetype end;
    LineTail tail; // what the byte before begin was, as line ends care
};

// Bytes of the text held in memory, at their places in the file.
class TextView final
{
public:
    TextView(const uchar *bytes, qsizetype begin, qsizetype end, TextEncoding encoding,
             bool endsText)
        : m_bytes(bytes), m_begin(begin), m_end(end), m_encoding(encoding), m_endsText(endsText)
    {
    }

    const uchar *at(qsizetype pos) const { return m_bytes + (pos - m_begin); }
    qsizetype begin() const { return m_begin; }
    qsizetype end() const { return m_end; }
    TextEncoding encoding() const { return m_encoding; }
    // The text ends at end(): at the file's end or at its first NUL.
    bool endsText() const { return m_endsText; }

private:
    const uchar *m_bytes;
    qsizetype m_begin;
    qsizetype m_end;
    TextEncoding m_encoding;
    bool m_endsText;
};

// A text file as the page engine reads it: up to the first NUL, in the code page the engine
// picks for it. Its pieces are read side by side into small buffers, never the whole file.
class TextBytes final
{
public:
    // Anything but a regular file reads as an empty text. Throws AppError when it cannot be read.
    explicit TextBytes(const QString &path);

    // The bytes of the file until scan has found the first NUL, then those before it.
    qsizetype size() const { return m_size; }
    TextEncoding encoding() const { return m_encoding; }

    // The text cut into pieces of about a mebibyte for work on every processor.
    QList<TextPiece> pieces() const;

    // Runs work(index, piece, view) for each of the pieces on every processor, a piece cut
    // where the text ends in it; the view holds the piece and up to `overlap` bytes after it.
    // The text then ends at its first NUL (or where the file now ends), and only the pieces
    // before it are kept (the work done on later ones is void).
    void scan(QList<TextPiece> &pieces, qsizetype overlap,
              const std::function<void(qsizetype index, const TextPiece &piece,
                                       const TextView &view)> &work);

    // The bytes [begin, end) read into buffer, cut where the text ends.
    TextView read(qsizetype begin, qsizetype end, QByteArray &buffer) const;

private:
    std::optional<OpenFile> m_file;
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

// The bytes that decode to text in that code page; empty when some character has none.
QByteArray encodeText(QStringView text, TextEncoding encoding);

#pragma once

#include "base/mappingguard.h"
#include "pages/parallel.h"
#include "pages/textdecoder.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A stretch of the text that starts right after a line end byte (or at the text's start), so
// that its first character starts there from a state known without the bytes before it.
struct TextPiece
{
    qsizetype begin;
    qsizetype end;
};

// A text file's bytes as the page engine reads them: up to the first NUL, in the code page
// the engine picks for them, mapped rather than copied.
class TextBytes final
{
public:
    // Anything but a regular file reads as an empty text. Throws AppError when it cannot be read.
    explicit TextBytes(const QString &path);

    const uchar *data() const { return m_data; }
    // The bytes of the file until scan has found the first NUL, then those before it.
    qsizetype size() const { return m_size; }
    TextEncoding encoding() const { return m_encoding; }

    // The text cut into pieces of about a mebibyte for work on every processor.
    QList<TextPiece> pieces() const;

    // Runs work(index, piece) for each of the pieces on every processor, a piece cut at the
    // first NUL in it, so that its bytes come from memory once, for the work that needs them.
    // The text then ends at its first NUL, and only the pieces before it are kept (the work
    // done on later ones is void).
    void scan(QList<TextPiece> &pieces,
              const std::function<void(qsizetype index, const TextPiece &piece)> &work);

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

// The point a piece starts from, its units counted from the piece's start.
TextCursor pieceStart(const TextBytes &text, const TextPiece &piece);

// The point at the start of each piece, given the units each piece counts.
QList<TextCursor> pieceStarts(const TextBytes &text, const QList<TextPiece> &pieces,
                              const QList<qint64> &units);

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

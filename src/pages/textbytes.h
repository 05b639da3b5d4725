#pragma once

#include "pages/filecuts.h"
#include "pages/textdecoder.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

// A stretch of the text cut where a character starts: after a cut (pages/filecuts.h) or, in a
// line with none near, at a character start that the bytes around it tell; the first starts at
// the text's start.
struct TextPiece
{
    qsizetype begin;
    qsizetype end;
    LineTail tail; // what the byte before begin was, as line ends care
    // Bytes around begin tell no character start (GBK leads and trails only): the piece starts
    // where the characters of the piece before end, at begin or a few bytes on. Scan settles it.
    bool startsAfterPrevious = false;
};

// Pieces are cut about this far apart.
constexpr qsizetype kPieceBytes = 1 << 20;
// No piece is longer, whatever the text: the room a scan needs a thread.
constexpr qsizetype kMaxPieceBytes = kPieceBytes + kCutSearchBytes + kLongestCharacter;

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

// A text file as the page engine reads it: after its byte-order mark, up to the first NUL, in
// the code page chosen or the one the engine picks for it. Its pieces are read side by side
// into small buffers, never the whole file.
class TextBytes final
{
public:
    // Anything but a regular file reads as an empty text. Throws AppError when it cannot be read.
    explicit TextBytes(const QString &path, TextEncoding encoding = TextEncoding::Undecided);

    // The bytes of the file until scan has found the first NUL, then those before it.
    qsizetype size() const { return m_size; }
    TextEncoding encoding() const { return m_encoding; }

    // The text cut into pieces of about a mebibyte for work on every processor; none lies past
    // a NUL that the cutting came across.
    QList<TextPiece> pieces() const;

    // Runs work(index, piece, view) for each of the pieces on every processor, a piece cut
    // where the text ends in it; the view holds the piece and, where the text goes on, at least
    // `overlap` bytes after it.
    // The text then ends at its first NUL (or where the file now ends), and only the pieces
    // up to it are kept, their starts settled; the pieces after it are given up unread, or as
    // soon as it is found (the work done on them is void). Returns false, the pieces as they
    // were, when `cancel` was set: it is looked at between blocks read and pieces.
    bool scan(QList<TextPiece> &pieces, qsizetype overlap,
              const std::function<void(qsizetype index, const TextPiece &piece,
                                       const TextView &view)> &work,
              const std::atomic<bool> *cancel = nullptr);

    // The bytes [begin, end) read into buffer, cut where the text ends.
    TextView read(qsizetype begin, qsizetype end, QByteArray &buffer) const;

private:
    // The same a block at a time; none once giveUp says so before a block.
    std::optional<TextView> readUnless(qsizetype begin, qsizetype end, QByteArray &buffer,
                                       const std::function<bool()> &giveUp) const;

    std::optional<OpenFile> m_file;
    qsizetype m_size = 0;
    qsizetype m_start = 0; // after the byte-order mark
    TextEncoding m_encoding = TextEncoding::Gbk;
};

#pragma once

#include "pages/filechunks.h"
#include "pages/textdecoder.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A stretch of the text cut where a character starts from a state known without the bytes
// before it: after a line end byte or, in a line too long to wait for, after a cut
// (pages/filecuts.h); the first starts at the text's start.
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
    qsizetype m_start = 0; // after the byte-order mark
    TextEncoding m_encoding = TextEncoding::Gbk;
};

#include "pages/textbytes.h"

#include "base/nativepath.h"
#include "pages/blockcounter.h"
#include "pages/filecuts.h"
#include "pages/pagereading.h"
#include "pages/parallel.h"
#include "pages/textcursor.h"
#include "pages/textpass.h"

#include <cstring>

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;

// Each thread's piece, its room kept for the pieces it reads after it.
thread_local QByteArray t_pieceBuffer;

struct PieceEnd
{
    qsizetype end;
    LineTail tail; // what the piece's last byte leaves
};

// After the first line end in [from, end) of the file, read a window at a time.
std::optional<PieceEnd> afterLineEnd(const OpenFile &file, qsizetype from, qsizetype end,
                                     TextEncoding encoding)
{
    QByteArray window(4096, Qt::Uninitialized);
    const uchar *bytes = reinterpret_cast<const uchar *>(window.constData());
    const qsizetype unit = unitBytes(encoding);
    while (from < end) {
        const qint64 got = file.read(window.data(), qMin<qint64>(window.size(), end - from), from);
        if (got < unit)
            break;
        const TextView view(bytes, from, from + got, encoding, false);
        if (const qsizetype at = findLineEnd(view, from, from + got); at < from + got) {
            const char16_t lineEnd = unit == 2 ? unitAt(view.at(at), encoding) : *view.at(at);
            return PieceEnd{at + unit, lineEnd == '\r' ? LineTail::Cr : LineTail::Lf};
        }
        from += got / unit * unit;
    }
    return std::nullopt;
}

// Where a piece reaching to mark or beyond ends: after the first line end from mark - 1 on when
// one comes within kPieceBytes, else after the cut there, in a line too long to wait for; none
// when neither comes near.
std::optional<PieceEnd> pieceEnd(const OpenFile &file, qsizetype mark, qsizetype size,
                                 TextEncoding encoding)
{
    const std::optional<FileCut> cut = findCut(file, mark - 1, size, encoding);
    const qsizetype unit = unitBytes(encoding);
    // A line end is a cut too, so none comes before the first one.
    const qsizetype from = cut ? cut->offset : qMin(mark - 1 + kCutSearchBytes, size) / unit * unit;
    if (const std::optional<PieceEnd> end =
            afterLineEnd(file, from, qMin(mark - 1 + kPieceBytes, size), encoding))
        return end;
    if (cut)
        return PieceEnd{qsizetype(cut->offset) + unit, cut->after};
    return std::nullopt;
}

// The first NUL of the text in bytes[0, size), a whole unit of UTF-16 at an even offset.
qsizetype nulAt(const uchar *bytes, qsizetype size, TextEncoding encoding)
{
    if (!isUtf16(encoding)) {
        const void *nul = size > 0 ? std::memchr(bytes, 0, size_t(size)) : nullptr;
        return nul ? static_cast<const uchar *>(nul) - bytes : size;
    }
    for (qsizetype at = 0; at + 1 < size; at += 2) {
        if (bytes[at] == 0 && bytes[at + 1] == 0)
            return at;
    }
    return size;
}

} // namespace

TextBytes::TextBytes(const QString &path, TextEncoding encoding)
{
    if (!isRegularFile(path))
        return;
    m_file.emplace(path);
    m_size = qsizetype(m_file->size());
    const FileText text = decideEncoding(*m_file, kReadChunkBytes, countBlocks, encoding);
    m_encoding = text.encoding;
    m_start = qMin(qsizetype(text.start), m_size);
}

QList<TextPiece> TextBytes::pieces() const
{
    QList<TextPiece> pieces;
    qsizetype begin = m_start;
    LineTail tail = LineTail::Other;
    // A mark with no cut near it ends no piece: the piece runs on to the next.
    for (qsizetype mark = begin + kPieceBytes; mark < m_size; mark += kPieceBytes) {
        if (const std::optional<PieceEnd> end = pieceEnd(*m_file, mark, m_size, m_encoding)) {
            pieces.append({begin, end->end, tail});
            begin = end->end;
            tail = end->tail;
            mark = begin;
        }
    }
    if (begin < m_size)
        pieces.append({begin, m_size, tail});
    return pieces;
}

void TextBytes::scan(
    QList<TextPiece> &pieces, qsizetype overlap,
    const std::function<void(qsizetype, const TextPiece &, const TextView &)> &work)
{
    QList<qsizetype> ends(pieces.size());
    const qsizetype ending = runParts(pieces.size(), [&](qsizetype index) {
        TextPiece piece = pieces.at(index);
        const TextView view = read(piece.begin, piece.end + overlap, t_pieceBuffer);
        piece.end = qMin(piece.end, view.end());
        ends[index] = piece.end;
        work(index, piece, view);
        return piece.end == pieces.at(index).end;
    });
    t_pieceBuffer = QByteArray();
    if (ending == pieces.size())
        return;
    m_size = ends[ending];
    pieces.resize(m_size > pieces[ending].begin ? ending + 1 : ending);
    if (!pieces.isEmpty())
        pieces.back().end = m_size;
}

TextView TextBytes::read(qsizetype begin, qsizetype end, QByteArray &buffer) const
{
    end = qMin(end, m_size);
    begin = qMin(begin, end);
    if (buffer.size() < end - begin)
        buffer.resize(end - begin);
    qsizetype got = 0;
    // A file cut short since it was measured ends where it now ends.
    for (qint64 read = 1; got < end - begin && read > 0; got += read)
        read = m_file->read(buffer.data() + got, end - begin - got, begin + got);
    const uchar *bytes = reinterpret_cast<const uchar *>(buffer.constData());
    const qsizetype length = nulAt(bytes, got, m_encoding);
    return TextView(bytes, begin, begin + length, m_encoding,
                    length < got || begin + got == m_size || got < end - begin);
}

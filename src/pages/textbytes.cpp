#include "pages/textbytes.h"

#include "pages/blockcounter.h"
#include "pages/pagereading.h"
#include "pages/parallel.h"
#include "pages/textpass.h"

#include <QFileInfo>
#include <cstring>

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;

// Each thread's piece, its room kept for the pieces it reads after it.
thread_local QByteArray t_pieceBuffer;

// Where a piece reaching to mark or beyond ends, and what its last byte is: the first line end
// byte from mark - 1 on; where none comes within kPieceBytes, the first byte below 0x30 among
// those bytes; the file's end when neither comes before it.
std::pair<qsizetype, LineTail> pieceEnd(const OpenFile &file, qsizetype mark, qsizetype size)
{
    QByteArray window(4096, Qt::Uninitialized);
    qsizetype lowByte = -1;
    for (qsizetype from = mark - 1; from < size;) {
        const qint64 got = file.read(window.data(), qMin<qint64>(window.size(), size - from), from);
        if (got == 0)
            break;
        const uchar *bytes = reinterpret_cast<const uchar *>(window.constData());
        for (qsizetype index = 0; index < got; ++index) {
            if (bytes[index] == '\n' || bytes[index] == '\r')
                return {from + index + 1, bytes[index] == '\r' ? LineTail::Cr : LineTail::Lf};
            if (lowByte < 0 && bytes[index] < 0x30)
                lowByte = from + index;
        }
        from += got;
        if (lowByte >= 0 && from - mark >= kPieceBytes)
            return {lowByte + 1, LineTail::Other};
    }
    return {size, LineTail::Other};
}

} // namespace

TextBytes::TextBytes(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    m_file.emplace(path);
    m_size = qsizetype(m_file->size());
    m_encoding = decideEncoding(*m_file, kReadChunkBytes, countBlocks);
}

QList<TextPiece> TextBytes::pieces() const
{
    QList<TextPiece> pieces;
    LineTail tail = LineTail::Other;
    for (qsizetype begin = 0; begin < m_size;) {
        const auto [end, endTail] = m_size - begin <= kPieceBytes
                                        ? std::pair(m_size, LineTail::Other)
                                        : pieceEnd(*m_file, begin + kPieceBytes, m_size);
        pieces.append({begin, end, tail});
        begin = end;
        tail = endTail;
    }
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
    const void *nul = got > 0 ? std::memchr(bytes, 0, size_t(got)) : nullptr;
    const qsizetype length = nul ? static_cast<const uchar *>(nul) - bytes : got;
    return TextView(bytes, begin, begin + length, m_encoding,
                    nul != nullptr || begin + got == m_size || got < end - begin);
}

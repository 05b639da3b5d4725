#include "pages/textbytes.h"

#include "base/nativepath.h"
#include "pages/blockcounter.h"
#include "pages/pagereading.h"
#include "pages/parallel.h"
#include "pages/textcursor.h"
#include "pages/textpass.h"

#include <cstring>
#include <vector>

namespace {

// Each thread's piece, its room kept for the pieces it reads after it.
thread_local QByteArray t_pieceBuffer;

// A piece's start while the piece before has yet to settle it, and once it never will.
constexpr qsizetype kStartUnknown = -1;
constexpr qsizetype kStartVoid = -2;

bool isContinuation(uchar byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// Whether a character starts at s[0], told by s[-3] ... s[1] alone; in UTF-16 s is at an even
// offset from the text's start.
bool startsCharacter(TextEncoding encoding, const uchar *s)
{
    // Only a low surrogate may end a character begun before it.
    if (isUtf16(encoding)) {
        const char16_t unit = unitAt(s, encoding);
        return unit < 0xDC00 || unit > 0xDFFF;
    }
    // A UTF-8 character goes on with continuation bytes only, for three at most.
    if (encoding == TextEncoding::Utf8) {
        return !isContinuation(s[0]) ||
               (isContinuation(s[-1]) && isContinuation(s[-2]) && isContinuation(s[-3]));
    }
    // A GBK or Big5 character ends with these or is one of them: none is a lead or a digit.
    return (s[-1] >= 0x3A && s[-1] <= 0x80) || s[-1] == 0xFF;
}

struct PieceEdge
{
    qsizetype at;
    LineTail tail;
    bool startsAfterPrevious;
    bool endsText; // at is the NUL where the text ends
};

// Where the piece reaching mark ends: after the first cut from mark - 1 on, at a NUL among
// them, or else at a character start that the bytes from mark on tell. A line of leads and
// trails alone is cut at mark, to be settled by the scan; none near the file's end.
std::optional<PieceEdge> edgeNear(const OpenFile &file, TextEncoding encoding, qsizetype mark,
                                  qsizetype size)
{
    const qsizetype unit = unitBytes(encoding);
    if (const std::optional<FileCut> cut = findCut(file, mark - 1, size, encoding)) {
        if (cut->nul)
            return PieceEdge{qsizetype(cut->offset), LineTail::Other, false, true};
        return PieceEdge{qsizetype(cut->offset) + unit, cut->after, false, false};
    }
    const qsizetype from = mark - (kLongestCharacter - 1);
    const qsizetype end = qMin(mark + kCutSearchBytes, size);
    QByteArray window(end - from, Qt::Uninitialized);
    qsizetype got = 0;
    for (qint64 read = 1; got < window.size() && read > 0; got += read)
        read = file.read(window.data() + got, window.size() - got, from + got);
    const uchar *bytes = reinterpret_cast<const uchar *>(window.constData());
    // No cut is there, so none before a start is a line end.
    for (qsizetype at = mark; at + unit <= from + got; at += unit) {
        if (startsCharacter(encoding, bytes + (at - from)))
            return PieceEdge{at, LineTail::Other, false, false};
    }
    if (end == size)
        return std::nullopt;
    return PieceEdge{mark, LineTail::Other, true, false};
}

// Tells the piece after, which waits for it, where it starts; that it never will when this
// one gives up or fails.
class StartNotice final
{
public:
    explicit StartNotice(std::atomic<qsizetype> *start) : m_start(start) {}
    ~StartNotice()
    {
        if (m_start)
            give(kStartVoid);
    }
    StartNotice(const StartNotice &) = delete;
    StartNotice &operator=(const StartNotice &) = delete;

    bool awaited() const { return m_start != nullptr; }

    void give(qsizetype begin)
    {
        m_start->store(begin);
        m_start->notify_one();
        m_start = nullptr;
    }

private:
    std::atomic<qsizetype> *m_start;
};

// The first NUL of the text in bytes[0, size), a whole unit of UTF-16 at an even offset.
qsizetype nulAt(const uchar *bytes, qsizetype size, TextEncoding encoding)
{
    if (!isUtf16(encoding)) {
        const void *nul = size > 0 ? std::memchr(bytes, 0, size_t(size)) : nullptr;
        return nul ? static_cast<const uchar *>(nul) - bytes : size;
    }
    // Four units a word, passed over while none of them is zero (a zero unit leaves the top bit
    // of some lane set), then unit by unit from the word that may hold one.
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, sizeof word);
        if ((word - 0x0001000100010001ULL) & ~word & 0x8000800080008000ULL)
            break;
    }
    for (; at + 1 < size; at += 2) {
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
    TextPiece piece{m_start, m_size, LineTail::Other};
    for (qsizetype mark = piece.begin + kPieceBytes; mark < piece.end;
         mark = piece.begin + kPieceBytes) {
        const std::optional<PieceEdge> edge = edgeNear(*m_file, m_encoding, mark, m_size);
        if (!edge)
            break;
        if (edge->endsText) {
            piece.end = edge->at;
            break;
        }
        pieces.append({piece.begin, edge->at, piece.tail, piece.startsAfterPrevious});
        piece = {edge->at, m_size, edge->tail, edge->startsAfterPrevious};
    }
    if (piece.begin < piece.end)
        pieces.append(piece);
    return pieces;
}

bool TextBytes::scan(
    QList<TextPiece> &pieces, qsizetype overlap,
    const std::function<void(qsizetype, const TextPiece &, const TextView &)> &work,
    const std::atomic<bool> *cancel)
{
    const qsizetype count = pieces.size();
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    TextEnd textEnd(count);
    // The starts that the pieces before settle, one slot a piece.
    std::vector<std::atomic<qsizetype>> starts(static_cast<size_t>(count));
    for (std::atomic<qsizetype> &start : starts)
        start.store(kStartUnknown, std::memory_order_relaxed);
    std::vector<TextPiece> settled(pieces.cbegin(), pieces.cend());
    const qsizetype ending = runParts(count, [&](qsizetype index) {
        const auto givenUp = [&] { return textEnd.foundBefore(index) || cancelled(); };
        const bool settlesNext = index + 1 < count && pieces.at(index + 1).startsAfterPrevious;
        StartNotice notice(settlesNext ? &starts[size_t(index) + 1] : nullptr);
        TextPiece piece = pieces.at(index);
        // The piece's last character may run a few bytes past a cut that the scan settles.
        const qsizetype reach = piece.end + (settlesNext ? kLongestCharacter - 1 : 0) + overlap;
        const std::optional<TextView> bytes =
            readUnless(piece.begin, reach, t_pieceBuffer, givenUp);
        if (!bytes)
            return false;
        const TextView &view = *bytes;
        if (piece.startsAfterPrevious) {
            std::atomic<qsizetype> &start = starts[size_t(index)];
            start.wait(kStartUnknown);
            if (start.load() == kStartVoid)
                return false;
            piece.begin = start.load();
        }
        if (notice.awaited()) {
            TextCursor cursor = pieceStart(piece);
            advance(view, cursor, piece.end, kNever);
            if (cursor.pos >= piece.end) {
                piece.end = cursor.pos;
                notice.give(piece.end);
            }
        }
        const bool endsText = view.endsText() && view.end() <= piece.end;
        if (endsText)
            textEnd.foundIn(index);
        piece.end = qMin(piece.end, view.end());
        settled[size_t(index)] = piece;
        if (givenUp())
            return false;
        work(index, piece, view);
        return !endsText;
    });
    t_pieceBuffer = QByteArray();
    if (cancelled())
        return false;
    if (ending < count) {
        m_size = settled[size_t(ending)].end;
        settled.resize(size_t(m_size > settled[size_t(ending)].begin ? ending + 1 : ending));
    }
    pieces = QList<TextPiece>(settled.cbegin(), settled.cend());
    return true;
}

TextView TextBytes::read(qsizetype begin, qsizetype end, QByteArray &buffer) const
{
    return *readUnless(begin, end, buffer, {});
}

std::optional<TextView> TextBytes::readUnless(qsizetype begin, qsizetype end, QByteArray &buffer,
                                              const std::function<bool()> &giveUp) const
{
    end = qMin(end, m_size);
    begin = qMin(begin, end);
    if (buffer.size() < end - begin)
        buffer.resize(end - begin);
    char *into = buffer.data();
    qsizetype got = 0;
    const uchar *bytes = reinterpret_cast<const uchar *>(into);
    const qsizetype unit = unitBytes(m_encoding);
    qsizetype ended = -1; // the first NUL, once read
    // The first NUL ends the reading; a file cut short since it was measured ends where it
    // now ends.
    for (qint64 read = 1; got < end - begin && read > 0 && ended < 0; got += read) {
        if (giveUp && giveUp())
            return std::nullopt;
        read =
            m_file->read(into + got, qMin<qint64>(kReadChunkBytes, end - begin - got), begin + got);
        // From the unit the bytes read before may have left half read.
        const qsizetype checked = got / unit * unit;
        const qsizetype size = got + qMax<qint64>(read, 0) - checked;
        if (const qsizetype nul = nulAt(bytes + checked, size, m_encoding); nul < size)
            ended = checked + nul;
    }
    const qsizetype length = ended >= 0 ? ended : got;
    return TextView(bytes, begin, begin + length, m_encoding,
                    length < got || begin + got == m_size || got < end - begin);
}

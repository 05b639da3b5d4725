#include "pages/textscan.h"

#include "base/apperror.h"
#include "pages/blockcounter.h"

#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace {

constexpr qsizetype kUtf8Window = 64 * 1024;
constexpr qsizetype kPieceBytes = 1 << 20;
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;

quint64 load8(const uchar *s)
{
    quint64 word;
    std::memcpy(&word, s, sizeof word);
    return word;
}

// Some byte of word is below n (n at most 0x80).
constexpr bool hasLess(quint64 word, quint64 n)
{
    return ((word - kOnes * n) & ~word & kHighs) != 0;
}

constexpr bool hasZero(quint64 word)
{
    return hasLess(word, 1);
}

// Eight ASCII characters that are no line end: eight units.
bool isPlainAscii(quint64 word)
{
    return (word & kHighs) == 0 && !hasLess(word, 0x0E);
}

// Eight bytes from 0x81 to 0xFE read from a character's start as four pairs of lead and trail.
bool isFourGbkPairs(quint64 word)
{
    return (word & kHighs) == kHighs && !hasZero(word ^ kHighs) && !hasZero(~word);
}

#if defined(__SSE2__)
// Sixteen bytes from 0x81 to 0xFE read from a character's start as eight pairs.
bool isEightGbkPairs(const uchar *s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    // As signed bytes 0x81 ... 0xFE are -127 ... -2.
    const __m128i inRange =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-128)), _mm_cmplt_epi8(v, _mm_set1_epi8(-1)));
    return _mm_movemask_epi8(inRange) == 0xFFFF;
}

// Fifteen bytes from a character's start as five three-byte sequences whose leads are E1 to EF
// but ED: five characters of the basic plane that need no further check.
bool isFiveUtf8Triples(const uchar *s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const int trails = _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))) & 0x7FFF;
    const __m128i leadRange =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-32)), _mm_cmplt_epi8(v, _mm_set1_epi8(-16)));
    const int leads =
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(-19)), leadRange));
    return trails == 0x6DB6 && (leads & 0x1249) == 0x1249;
}
#endif

// The engine decides on the first byte of 0x80 or above and the window of bytes from it; a
// text whose first NUL comes before any such byte is ASCII, read as GBK.
TextEncoding decideEncoding(const uchar *s, qsizetype fileSize)
{
    qsizetype first = 0;
    while (first + 8 <= fileSize && (load8(s + first) & kHighs) == 0 && !hasZero(load8(s + first)))
        first += 8;
    while (first < fileSize && s[first] != 0 && s[first] < 0x80)
        ++first;
    if (first == fileSize || s[first] == 0)
        return TextEncoding::Gbk;
    const qsizetype window = qMin(kUtf8Window, fileSize - first);
    return isUtf8Window(s + first, window, window == kUtf8Window) ? TextEncoding::Utf8
                                                                  : TextEncoding::Gbk;
}

// Pieces of about kPieceBytes, each ending right after a line end byte or at the end.
QList<TextPiece> splitText(const uchar *s, qsizetype size)
{
    QList<TextPiece> pieces;
    qsizetype begin = 0;
    while (begin < size) {
        qsizetype end = qMin(begin + kPieceBytes, size);
        while (end < size && s[end - 1] != '\n' && s[end - 1] != '\r')
            ++end;
        pieces.append({begin, end});
        begin = end;
    }
    return pieces;
}

// Each character's pair, the inverse of the decoder's table, built once.
const QList<quint16> &gbkPairs()
{
    static const QList<quint16> pairs = [] {
        QList<quint16> table(0x10000, 0);
        for (int lead = 0xFE; lead >= 0x81; --lead) {
            for (int trail = 0xFE; trail >= 0x40; --trail) {
                if (Gbk::isTrail(uchar(trail)))
                    table[Gbk::pairChar(uchar(lead), uchar(trail))] = quint16(lead << 8 | trail);
            }
        }
        table[kReplacement] = 0;
        return table;
    }();
    return pairs;
}

QByteArray encodeGbk(QStringView text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
        } else if (c.unicode() == Gbk::euroChar()) {
            bytes.append(char(0x80));
        } else if (const quint16 pair = gbkPairs()[c.unicode()]) {
            bytes.append(char(pair >> 8));
            bytes.append(char(pair & 0xFF));
        } else {
            return {};
        }
    }
    return bytes;
}

} // namespace

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = encoding == TextEncoding::Utf8 ? text.toUtf8() : encodeGbk(text);
    // A character the code page lacks, a lone surrogate or a NUL has no bytes that read back.
    QString back;
    ScanState state;
    decodeBytes(encoding, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), false,
                state, bytes.size(), kNoUnitLimit,
                [&](qint64, char16_t unit) { back.append(QChar(unit)); });
    return back == text ? bytes : QByteArray();
}

TextBytes::TextBytes(const QString &path) : m_file(path)
{
    if (!QFileInfo(path).isFile())
        return;
    if (!m_file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QFileInfo(path).absoluteFilePath(), m_file.errorString()));
    }
    const qint64 fileSize = m_file.size();
    if (fileSize == 0)
        return;
    m_data = m_file.map(0, fileSize);
    if (m_data)
        m_guard.emplace(m_data, qsizetype(fileSize));
    else {
        m_copy = m_file.readAll();
        m_data = reinterpret_cast<const uchar *>(m_copy.constData());
    }
    m_size = m_copy.isNull() ? qsizetype(fileSize) : m_copy.size();
    m_encoding = decideEncoding(m_data, m_size);
}

QList<TextPiece> TextBytes::pieces() const
{
    return splitText(m_data, m_size);
}

void TextBytes::scan(QList<TextPiece> &pieces,
                     const std::function<void(qsizetype, const TextPiece &)> &work)
{
    QList<qsizetype> ends(pieces.size());
    runParallel(pieces.size(), [&](qsizetype index) {
        TextPiece piece = pieces.at(index);
        if (const void *nul = std::memchr(m_data + piece.begin, 0, size_t(piece.end - piece.begin)))
            piece.end = static_cast<const uchar *>(nul) - m_data;
        ends[index] = piece.end;
        work(index, piece);
    });
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (ends[index] < pieces[index].end) {
            m_size = ends[index];
            pieces.resize(m_size > pieces[index].begin ? index + 1 : index);
            if (!pieces.isEmpty())
                pieces.back().end = m_size;
            return;
        }
    }
}

namespace {

// The characters that the block counter leaves over, read inline where they are common.
void advanceByCharacters(const TextBytes &text, TextCursor &cursor, qsizetype byteLimit,
                         qint64 unitLimit)
{
    const uchar *s = text.data();
    const qsizetype size = text.size();
    const bool gbk = text.encoding() != TextEncoding::Utf8;
    byteLimit = qMin(byteLimit, size);
    qsizetype pos = cursor.pos;
    ScanState &state = cursor.state;
    // The common characters inline, each a single unit whatever came before it; anything
    // else goes to the engine's own reading, a character at a time.
    const auto take = [&](qsizetype bytes, qint64 units) {
        pos += bytes;
        state.units += units;
        state.tail = LineTail::Other;
    };
    while (pos < byteLimit && state.units < unitLimit) {
#if defined(__SSE2__)
        if (pos + 16 <= byteLimit && state.units + 8 <= unitLimit) {
            if (gbk ? isEightGbkPairs(s + pos) : isFiveUtf8Triples(s + pos)) {
                gbk ? take(16, 8) : take(15, 5);
                continue;
            }
        }
#endif
        if (pos + 8 <= byteLimit && state.units + 8 <= unitLimit) {
            const quint64 word = load8(s + pos);
            if (isPlainAscii(word)) {
                take(8, 8);
                continue;
            }
            if (gbk && isFourGbkPairs(word)) {
                take(8, 4);
                continue;
            }
        }
        const uchar lead = s[pos];
        if (lead >= 0x20 && lead < 0x80) {
            take(1, 1);
        } else if (gbk && Gbk::isLead(lead) && pos + 1 < size && s[pos + 1] >= 0x80 &&
                   Gbk::isTrail(s[pos + 1])) {
            take(2, 1);
        } else if (!gbk && lead >= 0xE1 && lead <= 0xEF && lead != 0xED && pos + 2 < size &&
                   (s[pos + 1] & 0xC0) == 0x80 && (s[pos + 2] & 0xC0) == 0x80) {
            take(3, 1);
        } else {
            const DecodeStop stop = decodeBytes(text.encoding(), s + pos, size - pos, true, state,
                                                1, unitLimit, [](qint64, char16_t) {});
            pos += stop.consumed;
            if (stop.ended)
                break;
        }
    }
    cursor.pos = pos;
}

} // namespace

void advance(const TextBytes &text, TextCursor &cursor, qsizetype byteLimit, qint64 unitLimit)
{
    byteLimit = qMin(byteLimit, text.size());
    while (cursor.pos < byteLimit && cursor.state.units < unitLimit) {
        const BlockRun run = countBlocks(text.encoding(), text.data() + cursor.pos,
                                         byteLimit - cursor.pos, cursor.state, unitLimit - 1);
        if (run.stop == BlockRun::Stop::Threshold) {
            // The limit lies inside the last block: that block again, a character at a time.
            cursor.pos += run.lastBlock;
            cursor.state = run.beforeLast;
            advanceByCharacters(text, cursor, byteLimit, unitLimit);
            return;
        }
        const qsizetype before = cursor.pos;
        cursor.pos += run.consumed;
        advanceByCharacters(text, cursor, qMin(byteLimit, cursor.pos + kBlockBytes), unitLimit);
        // A NUL before the end: the file changed under the mapping, and its text ends there.
        if (cursor.pos == before)
            return;
    }
}

qsizetype findLineEnd(const TextBytes &text, qsizetype from, qsizetype end)
{
    const uchar *s = text.data();
#if defined(__SSE2__)
    // Lines run to hundreds of bytes: two vectors a step keep the loads ahead of the tests.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto lineEnds = [&](qsizetype at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
        return quint32(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    };
    for (; end - from >= 32; from += 32) {
        if (const quint32 bits = lineEnds(from) | lineEnds(from + 16) << 16)
            return from + std::countr_zero(bits);
    }
#endif
    while (from < end) {
        if (end - from >= 8 && !hasLess(load8(s + from), 0x0E)) {
            from += 8;
            continue;
        }
        if (s[from] == '\n' || s[from] == '\r')
            return from;
        ++from;
    }
    return end;
}

TextCursor pieceStart(const TextBytes &text, const TextPiece &piece)
{
    TextCursor cursor;
    cursor.pos = piece.begin;
    if (piece.begin > 0)
        cursor.state.tail = text.data()[piece.begin - 1] == '\r' ? LineTail::Cr : LineTail::Lf;
    return cursor;
}

QList<TextCursor> pieceStarts(const TextBytes &text, const QList<TextPiece> &pieces,
                              const QList<qint64> &units)
{
    QList<TextCursor> starts;
    qint64 before = 0;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        TextCursor start = pieceStart(text, pieces[index]);
        start.state.units = before;
        starts.append(start);
        before += units[index];
    }
    return starts;
}

TextCursor cursorAtUnits(const TextBytes &text, const QList<TextPiece> &pieces,
                         const QList<TextCursor> &starts, qint64 units)
{
    if (pieces.isEmpty())
        return {};
    const auto after = std::upper_bound(
        starts.cbegin() + 1, starts.cend(), units,
        [](qint64 wanted, const TextCursor &start) { return wanted < start.state.units; });
    TextCursor cursor = *(after - 1);
    advance(text, cursor, text.size(), units);
    return cursor;
}

QString decodeFrom(const TextBytes &text, TextCursor &cursor, qsizetype byteLimit, qint64 maxUnits)
{
    QString out;
    const qint64 end =
        maxUnits > kNoUnitLimit - cursor.state.units ? kNoUnitLimit : cursor.state.units + maxUnits;
    const qsizetype minBytes = qMax<qsizetype>(0, qMin(byteLimit, text.size()) - cursor.pos);
    const DecodeStop stop = decodeBytes(text.encoding(), text.data() + cursor.pos,
                                        text.size() - cursor.pos, true, cursor.state, minBytes, end,
                                        [&](qint64, char16_t unit) { out.append(QChar(unit)); });
    cursor.pos += stop.consumed;
    // The line end given to the text's last line may run past maxUnits.
    out.truncate(qsizetype(qMin<qint64>(out.size(), maxUnits)));
    return out;
}

qint32 pageUnits(qint32 wordsPerPage)
{
    return wordsPerPage < 1 ? 6000 : wordsPerPage;
}

qint32 pageOf(qint64 offset, qint32 wordsPerPage)
{
    return qint32(
        qMin<qint64>(offset / pageUnits(wordsPerPage) + 1, std::numeric_limits<qint32>::max()));
}

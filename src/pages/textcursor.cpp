#include "pages/textcursor.h"

#include "base/nativepath.h"
#include "pages/blockcounter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

// Sixteen bytes from a character's start as eight Big5 pairs: a lead, 0x81 to 0xFE, at each
// even place and a trail, 0x40 to 0x7E or 0xA1 to 0xFE, at each odd one.
bool isEightBig5Pairs(const uchar *s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    // As signed bytes 0x81 ... 0xFE are -127 ... -2 and 0xA1 ... 0xFE are -95 ... -2.
    const __m128i below = _mm_cmplt_epi8(v, _mm_set1_epi8(-1));
    const int leads =
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-128)), below));
    const __m128i highTrail = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-96)), below);
    const __m128i lowTrail = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x3F)),
                                           _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
    const int trails = _mm_movemask_epi8(_mm_or_si128(highTrail, lowTrail));
    return (leads & 0x5555) == 0x5555 && (trails & 0xAAAA) == 0xAAAA;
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

// The characters that the block counter leaves over, read inline where they are common.
void advanceByCharacters(const TextView &text, TextCursor &cursor, qsizetype byteLimit,
                         qint64 unitLimit)
{
    const qsizetype base = text.begin();
    const uchar *s = text.at(base);
    const qsizetype size = text.end() - base;
    // The inline readings are those of ASCII, GBK and Big5 pairs and UTF-8; UTF-16 takes the
    // engine's throughout.
    const bool gbk = text.encoding() == TextEncoding::Gbk || text.encoding() == TextEncoding::Cp936;
    const bool big5 = text.encoding() == TextEncoding::Big5;
    const bool utf8 = text.encoding() == TextEncoding::Utf8;
    const bool bytewise = !isUtf16(text.encoding());
    byteLimit = qMin(byteLimit - base, size);
    qsizetype pos = cursor.pos - base;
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
        if ((gbk || big5 || utf8) && pos + 16 <= byteLimit && state.units + 8 <= unitLimit) {
            if (gbk    ? isEightGbkPairs(s + pos)
                : big5 ? isEightBig5Pairs(s + pos)
                       : isFiveUtf8Triples(s + pos)) {
                utf8 ? take(15, 5) : take(16, 8);
                continue;
            }
        }
#endif
        if (bytewise && pos + 8 <= byteLimit && state.units + 8 <= unitLimit) {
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
        if (bytewise && lead >= 0x20 && lead < 0x80) {
            take(1, 1);
        } else if (gbk && Gbk::isLead(lead) && pos + 1 < size && s[pos + 1] >= 0x80 &&
                   Gbk::isTrail(s[pos + 1])) {
            take(2, 1);
        } else if (big5 && Big5::isLead(lead) && pos + 1 < size && Big5::isTrail(s[pos + 1])) {
            take(2, 1);
        } else if (utf8 && lead >= 0xE1 && lead <= 0xEF && lead != 0xED && pos + 2 < size &&
                   (s[pos + 1] & 0xC0) == 0x80 && (s[pos + 2] & 0xC0) == 0x80) {
            take(3, 1);
        } else {
            const DecodeStop stop =
                decodeBytes(text.encoding(), s + pos, size - pos, text.endsText(), state, 1,
                            unitLimit, [](qint64, char16_t) {});
            pos += stop.consumed;
            // The text's end, or a character that the bytes held cut short.
            if (stop.ended || stop.consumed == 0)
                break;
        }
    }
    cursor.pos = base + pos;
}

// The first CR or LF unit of UTF-16 in [from, end), from a unit's start; an odd last byte is
// none.
qsizetype findUnitLineEnd(const TextView &text, qsizetype from, qsizetype end)
{
    const TextEncoding encoding = text.encoding();
    const uchar *s = text.at(from);
    const qsizetype size = (end - from) & ~qsizetype(1);
    qsizetype at = 0;
#if defined(__SSE2__)
    // A line end's low byte at one place of a unit and a zero at the other.
    const int lowPlaces = encoding == TextEncoding::Utf16Le ? 0x5555 : 0xAAAA;
    for (; size - at >= 16; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
        const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()));
        const int units =
            ends & lowPlaces & (encoding == TextEncoding::Utf16Le ? zeros >> 1 : zeros << 1);
        if (units != 0)
            return from + at + (std::countr_zero(unsigned(units)) & ~1);
    }
#endif
    for (; at < size; at += 2) {
        const char16_t unit = unitAt(s + at, encoding);
        if (unit == '\r' || unit == '\n')
            return from + at;
    }
    return end;
}

} // namespace

void advance(const TextView &text, TextCursor &cursor, qsizetype byteLimit, qint64 unitLimit)
{
    byteLimit = qMin(byteLimit, text.end());
    while (cursor.pos < byteLimit && cursor.state.units < unitLimit) {
        const BlockRun run = countBlocks(text.encoding(), text.at(cursor.pos),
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
        // Nothing taken: the text ended, or the bytes held end inside a character.
        if (cursor.pos == before)
            return;
    }
}

qsizetype findLineEnd(const TextView &text, qsizetype from, qsizetype end)
{
    if (isUtf16(text.encoding()))
        return findUnitLineEnd(text, from, end);
    const qsizetype base = from;
    const uchar *s = text.at(base);
    qsizetype at = 0;
    end -= base;
#if defined(__SSE2__)
    // Lines run to hundreds of bytes: two vectors a step keep the loads ahead of the tests.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto lineEnds = [&](qsizetype offset) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + offset));
        return quint32(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    };
    for (; end - at >= 32; at += 32) {
        if (const quint32 bits = lineEnds(at) | lineEnds(at + 16) << 16)
            return base + at + std::countr_zero(bits);
    }
#endif
    while (at < end) {
        if (end - at >= 8 && !hasLess(load8(s + at), 0x0E)) {
            at += 8;
            continue;
        }
        if (s[at] == '\n' || s[at] == '\r')
            return base + at;
        ++at;
    }
    return base + end;
}

TextCursor pieceStart(const TextPiece &piece)
{
    TextCursor cursor;
    cursor.pos = piece.begin;
    cursor.state.tail = piece.tail;
    return cursor;
}

QList<TextCursor> pieceStarts(const QList<TextPiece> &pieces, const QList<qint64> &units)
{
    QList<TextCursor> starts;
    qint64 before = 0;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        TextCursor start = pieceStart(pieces[index]);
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
    const TextPiece &piece = pieces[after - 1 - starts.cbegin()];
    QByteArray buffer;
    const TextView view = text.read(piece.begin, piece.end, buffer);
    TextCursor cursor = *(after - 1);
    advance(view, cursor, view.end(), units);
    return cursor;
}

QString decodeFrom(const TextView &text, TextCursor &cursor, qsizetype byteLimit, qint64 maxUnits)
{
    QString out;
    const qint64 end =
        maxUnits > kNever - cursor.state.units ? kNever : cursor.state.units + maxUnits;
    const qsizetype minBytes = qMax<qsizetype>(0, qMin(byteLimit, text.end()) - cursor.pos);
    const DecodeStop stop = decodeBytes(
        text.encoding(), text.at(cursor.pos), text.end() - cursor.pos, text.endsText(),
        cursor.state, minBytes, end, [&](qint64, char16_t unit) { out.append(QChar(unit)); });
    cursor.pos += stop.consumed;
    // The line end given to the text's last line may run past maxUnits.
    out.truncate(qsizetype(qMin<qint64>(out.size(), maxUnits)));
    return out;
}

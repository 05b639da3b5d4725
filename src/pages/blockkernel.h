// The block counter, built once per instruction set by each including file (no include guard).
// It calls nothing with external linkage, so no code built for AVX2 leaks into other files.

#include "pages/blockcounter.h"

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__AVX2__) || defined(__SSE2__)
#if defined(__AVX2__)
using Vector = __m256i;
constexpr int kVectorBytes = 32;

inline Vector load(const uchar *s)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
}
inline Vector splat(int byte)
{
    return _mm256_set1_epi8(char(byte));
}
inline Vector equal(Vector a, Vector b)
{
    return _mm256_cmpeq_epi8(a, b);
}
inline Vector greater(Vector a, Vector b)
{
    return _mm256_cmpgt_epi8(a, b);
}
inline Vector maxUnsigned(Vector a, Vector b)
{
    return _mm256_max_epu8(a, b);
}
inline Vector minUnsigned(Vector a, Vector b)
{
    return _mm256_min_epu8(a, b);
}
inline Vector both(Vector a, Vector b)
{
    return _mm256_and_si256(a, b);
}
inline Vector either(Vector a, Vector b)
{
    return _mm256_or_si256(a, b);
}
inline Vector butNot(Vector a, Vector b)
{
    return _mm256_andnot_si256(b, a);
}
inline quint64 topBits(Vector v)
{
    return quint32(_mm256_movemask_epi8(v));
}
template <int Bits> inline Vector shiftLeft(Vector v)
{
    return _mm256_slli_epi16(v, Bits);
}
#else
using Vector = __m128i;
constexpr int kVectorBytes = 16;

inline Vector load(const uchar *s)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
}
inline Vector splat(int byte)
{
    return _mm_set1_epi8(char(byte));
}
inline Vector equal(Vector a, Vector b)
{
    return _mm_cmpeq_epi8(a, b);
}
inline Vector greater(Vector a, Vector b)
{
    return _mm_cmpgt_epi8(a, b);
}
inline Vector maxUnsigned(Vector a, Vector b)
{
    return _mm_max_epu8(a, b);
}
inline Vector minUnsigned(Vector a, Vector b)
{
    return _mm_min_epu8(a, b);
}
inline Vector both(Vector a, Vector b)
{
    return _mm_and_si128(a, b);
}
inline Vector either(Vector a, Vector b)
{
    return _mm_or_si128(a, b);
}
inline Vector butNot(Vector a, Vector b)
{
    return _mm_andnot_si128(b, a);
}
inline quint64 topBits(Vector v)
{
    return quint16(_mm_movemask_epi8(v));
}
template <int Bits> inline Vector shiftLeft(Vector v)
{
    return _mm_slli_epi16(v, Bits);
}
#endif
#define KAVRIN_VECTORS
#endif

// Bytes of one class: from Low to High, as unsigned values.
template <uchar Low, uchar High> struct Range
{
    static bool byte(uchar value) { return value >= Low && value <= High; }
#if defined(KAVRIN_VECTORS)
    // Signed compares keep to one side of 0x80, where unsigned and signed order agree.
    static Vector vector(Vector x)
    {
        if constexpr (Low == 0x80 && High == 0xFF)
            return x;
        else if constexpr (Low == High)
            return equal(x, splat(Low));
        else if constexpr (Low == 0x80)
            return greater(splat(High + 1), x);
        else if constexpr (High == 0xFF)
            return equal(maxUnsigned(x, splat(Low)), x);
        else if constexpr (Low == 0)
            return equal(minUnsigned(x, splat(High)), x);
        else if constexpr (High == 0x7F)
            return greater(x, splat(Low - 1));
        else if constexpr ((Low < 0x80) == (High < 0x80))
            return both(greater(x, splat(Low - 1)), greater(splat(High + 1), x));
        else
            return both(equal(maxUnsigned(x, splat(Low)), x),
                        equal(minUnsigned(x, splat(High)), x));
    }
#endif
};

template <typename A, typename B> struct Either
{
    static bool byte(uchar value) { return A::byte(value) || B::byte(value); }
#if defined(KAVRIN_VECTORS)
    static Vector vector(Vector x)
    {
        return either(A::vector(x), B::vector(x));
    }
#endif
};

template <typename A, typename B> struct Except
{
    static bool byte(uchar value) { return A::byte(value) && !B::byte(value); }
#if defined(KAVRIN_VECTORS)
    static Vector vector(Vector x)
    {
        return butNot(A::vector(x), B::vector(x));
    }
#endif
};

// Bytes with bit Index set. Shifting 16-bit lanes moves no other byte's bits into a top bit.
template <int Index> struct Bit
{
    static bool byte(uchar value) { return (value >> Index) & 1; }
#if defined(KAVRIN_VECTORS)
    static Vector vector(Vector x)
    {
        return shiftLeft<7 - Index>(x);
    }
#endif
};

template <uchar Value> using Is = Range<Value, Value>;
using High = Range<0x80, 0xFF>;
using Nul = Is<0>;
using Cr = Is<'\r'>;
using Lf = Is<'\n'>;
using GbkLead = Range<0x81, 0xFE>;
using GbkTrail = Except<Range<0x40, 0xFE>, Is<0x7F>>;
using GbkDigit = Range<0x30, 0x39>;
// What the usual block of GBK text holds none of: with them gone, every high byte is a lead.
using GbkUnusual = Either<Nul, Either<Is<0x80>, Is<0xFF>>>;
using Big5AsciiTrail = Range<0x40, 0x7E>;
using Big5Unusual = Either<Nul, Either<Range<0x80, 0xA0>, Is<0xFF>>>;
using Utf8Continuation = Range<0x80, 0xBF>;
using Utf8Lead4 = Range<0xF0, 0xFF>;
// Leads whose sequences the plain structure check does not settle, and those of four bytes.
using Utf8Rare = Either<Either<Is<0xE0>, Is<0xED>>, Either<Range<0xC0, 0xC1>, Utf8Lead4>>;

// Either a NUL or a rare lead, and with LineEnds a CR or LF too. With AVX2 two nibble tables
// find them in fewer steps: each class has one bit, set in the entry of its high nibble and in
// those of its low ones.
template <bool LineEnds> struct Utf8Unusual
{
    static bool byte(uchar value)
    {
        return Nul::byte(value) || Utf8Rare::byte(value) ||
               (LineEnds && (Cr::byte(value) || Lf::byte(value)));
    }
#if defined(__AVX2__)
    static Vector vector(Vector x)
    {
        // Bits: 1 NUL, 2 C0 and C1, 4 E0, 8 ED, 16 F0 to FF, 32 CR and LF.
        constexpr char lineEnd = LineEnds ? 32 : 0;
        const Vector highTable =
            _mm256_setr_epi8(char(1 | lineEnd), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 12, 16,
                             char(1 | lineEnd), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 12, 16);
        const Vector lowTable =
            _mm256_setr_epi8(23, 18, 16, 16, 16, 16, 16, 16, 16, 16, char(16 | lineEnd), 16, 16,
                             char(24 | lineEnd), 16, 16, 23, 18, 16, 16, 16, 16, 16, 16, 16, 16,
                             char(16 | lineEnd), 16, 16, char(24 | lineEnd), 16, 16);
        const Vector nibble = splat(0x0F);
        const Vector high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        const Vector flags = _mm256_and_si256(_mm256_shuffle_epi8(highTable, high),
                                              _mm256_shuffle_epi8(lowTable, both(x, nibble)));
        // Any flag bit moves into the top bit that topBits reads, and the sum saturates rather
        // than wrap round: E4 gives 00 + 7F = 7F (usual), E0 04 + 7F = 83, NUL 01 + 7F = 80,
        // LF with LineEnds 20 + 7F = 9F.
        return _mm256_adds_epu8(flags, splat(0x7F));
    }
#elif defined(KAVRIN_VECTORS)
    static Vector vector(Vector x)
    {
        const Vector unusual = either(Nul::vector(x), Utf8Rare::vector(x));
        if constexpr (LineEnds)
            return either(unusual, either(Cr::vector(x), Lf::vector(x)));
        return unusual;
    }
#endif
};

// One block, bit i of a mask standing for byte i.
class Block final
{
public:
    explicit Block(const uchar *s)
    {
#if defined(KAVRIN_VECTORS)
        for (int part = 0; part < kParts; ++part)
            m_parts[part] = load(s + kVectorBytes * part);
#else
        m_bytes = s;
#endif
    }

    template <typename Class> quint64 mask() const
    {
        quint64 bits = 0;
#if defined(KAVRIN_VECTORS)
        for (int part = 0; part < kParts; ++part)
            bits |= topBits(Class::vector(m_parts[part])) << kVectorBytes * part;
#else
        for (int index = 0; index < kBlockBytes; ++index)
            bits |= quint64(Class::byte(m_bytes[index])) << index;
#endif
        return bits;
    }

    template <typename Class> bool any() const
    {
#if defined(KAVRIN_VECTORS)
        Vector merged = Class::vector(m_parts[0]);
        for (int part = 1; part < kParts; ++part)
            merged = either(merged, Class::vector(m_parts[part]));
        return topBits(merged) != 0;
#else
        return mask<Class>() != 0;
#endif
    }

private:
#if defined(KAVRIN_VECTORS)
    static constexpr int kParts = kBlockBytes / kVectorBytes;
    Vector m_parts[kParts];
#else
    const uchar *m_bytes;
#endif
};

// What a block leaves to the next: a character it began, whose units it has counted already.
struct Carry
{
    quint64 due = 0; // GBK: 1 for a lead waiting; UTF-8: the continuation bytes awaited;
                     // UTF-16: 1 for a high surrogate waiting
    bool cr = false; // the block ended with CR
};

struct Pending
{
    int bytes;
    int units;
};

// The character a block ending at `end` began and left to the next, found only where a run
// stops: in UTF-8 its lead is the last of the block's final three bytes that is no continuation.
template <TextEncoding Encoding> inline Pending pendingOf(const Carry &carry, const uchar *end)
{
    if (carry.due == 0)
        return {0, 0};
    if constexpr (Encoding == TextEncoding::Utf8) {
        int bytes = 1;
        while (Utf8Continuation::byte(end[-bytes]))
            ++bytes;
        return {bytes, 1 + int(Utf8Lead4::byte(end[-bytes]))};
    }
    if constexpr (isUtf16(Encoding))
        return {2, 1};
    return {1, 1};
}

struct BlockCount
{
    int units;
    Carry carry;
};

constexpr quint64 kEvenBits = 0x5555555555555555ULL;

// The leads of runs of lead-range bytes (81 to FE), paired off from each run's start: the byte
// before a run is no lead, so a character starts at its first byte, and each lead takes the
// next byte, which may be in the lead range too. In 81 81 81 41 the leads are bytes 0 and 2,
// pairs 81 81 and 81 41. By bits, byte 0 written last: the run 0111 starts even, at 0001;
// adding that start carries through the run and clears it (1000), while a run that starts odd
// stays. XOR with the even bits 0101 gives 1101, and the run's own bits keep 0101: leads at even
// places of a run that starts even, at odd places of one that starts odd (41 81 81 81: 1010).
[[gnu::always_inline]] inline quint64 pairedLeads(quint64 runLead)
{
    const quint64 evenStarts = runLead & ~(runLead << 1) & kEvenBits;
    return runLead & ((runLead + evenStarts) ^ kEvenBits);
}

// Leads in a run pair off from its start, so they stand at the run's own parity; a lead before
// a byte that is no lead (or waiting from the last block) takes that byte if it is a Trail.
// In GBK a lead before a digit may begin a four-byte sequence: such a block is left to
// decodeBytes. Big5 shares the rule where every byte of the lead range is a trail too.
template <typename Trail, bool FourBytes>
[[gnu::always_inline]] inline bool countPairs(const Block &block, quint64 lead, quint64 waiting,
                                              BlockCount &count)
{
    const quint64 leads = pairedLeads(lead & ~waiting);
    const quint64 afterLeads = (leads << 1) | waiting;
    int trails = __builtin_popcountll(afterLeads & lead);
    if (const quint64 outside = afterLeads & ~lead; outside != 0) {
        if (FourBytes && (outside & block.mask<GbkDigit>()) != 0)
            return false;
        trails += __builtin_popcountll(outside & block.mask<Trail>());
    }
    count.units -= trails;
    count.carry.due = leads >> 63;
    return true;
}

// Second bytes outside the narrower ranges of E0, ED, F0 and F4, and leads that begin no
// sequence; a lead with such a range in the last byte is left to the plain decoder.
[[gnu::always_inline]] inline bool hasUtf8Flaw(const Block &block, quint64 continuation)
{
    const quint64 e0 = block.mask<Is<0xE0>>();
    const quint64 ed = block.mask<Is<0xED>>();
    const quint64 f0 = block.mask<Is<0xF0>>();
    const quint64 f4 = block.mask<Is<0xF4>>();
    const quint64 below90 = block.mask<Range<0x80, 0x8F>>();
    const quint64 belowA0 = block.mask<Range<0x80, 0x9F>>();
    return ((e0 | ed | f0 | f4) >> 63) != 0 ||
           (block.mask<Range<0xC0, 0xC1>>() | block.mask<Range<0xF5, 0xFF>>()) != 0 ||
           ((e0 << 1) & belowA0) != 0 || ((ed << 1) & continuation & ~belowA0) != 0 ||
           ((f0 << 1) & below90) != 0 || ((f4 << 1) & continuation & ~below90) != 0;
}

// Valid when continuation bytes stand exactly where the leads ask for them, those awaited
// from the last block first. A character counts in the block of its lead.
template <bool Rare>
[[gnu::always_inline]] inline bool countUtf8(const Block &block, quint64 due, BlockCount &count)
{
    const quint64 high = block.mask<High>();
    const quint64 continuation = block.mask<Utf8Continuation>();
    const quint64 lead2 = high & ~continuation;
    const quint64 lead3 = lead2 & block.mask<Bit<5>>();
    const quint64 lead4 = Rare ? block.mask<Utf8Lead4>() : 0;
    if (Rare && hasUtf8Flaw(block, continuation))
        return false;
    if (((lead2 << 1) | (lead3 << 2) | (lead4 << 3) | due) != continuation)
        return false;
    count.units += __builtin_popcountll(lead4) - __builtin_popcountll(continuation);
    count.carry = {(lead2 >> 63) | (lead3 >> 62) | (lead4 >> 61), false};
    return true;
}

// A line end counts two units, one of which the block has counted already; CR LF counts two.
// The masks hold a bit for each unit's first byte, Step bits apart.
template <int Step>
[[gnu::always_inline]] inline void countLineEnds(quint64 cr, quint64 lf, bool crBefore,
                                                 BlockCount &count)
{
    const quint64 crlf = ((cr << Step) | quint64(crBefore)) & lf;
    count.units +=
        __builtin_popcountll(cr) + __builtin_popcountll(lf) - 2 * __builtin_popcountll(crlf);
    count.carry.cr = (cr >> (64 - Step)) != 0;
}

[[gnu::always_inline]] inline void countLineEnds(const Block &block, bool crBefore,
                                                 BlockCount &count)
{
    countLineEnds<1>(block.mask<Cr>(), block.mask<Lf>(), crBefore, count);
}

// Thirty-two units, each found by its low byte and a zero high byte: a NUL unit is left to
// decodeBytes, and surrogates, paired or lone, count one unit each either way. A high
// surrogate in the last unit waits for the next block.
template <TextEncoding Encoding>
[[gnu::always_inline]] inline bool countUtf16(const Block &block, const uchar *s, BlockCount &count,
                                              bool crBefore)
{
    constexpr bool bigEndian = Encoding == TextEncoding::Utf16Be;
    const quint64 zero = block.mask<Nul>();
    const quint64 highZero = (bigEndian ? zero : zero >> 1) & kEvenBits;
    const auto units = [&](quint64 low) { return (bigEndian ? low >> 1 : low) & highZero; };
    if (units(zero) != 0)
        return false;
    count.units = int(kBlockBytes / 2);
    countLineEnds<2>(units(block.mask<Cr>()), units(block.mask<Lf>()), crBefore, count);
    count.carry.due = (s[kBlockBytes - (bigEndian ? 2 : 1)] & 0xFC) == 0xD8;
    return true;
}

// A NUL, line ends and, for UTF-8, rare leads are seldom in a block: one test looks for all.
template <TextEncoding Encoding>
[[gnu::always_inline]] inline bool countBlock(const uchar *s, const Carry &before,
                                              BlockCount &count)
{
    const Block block(s);
    count = {int(kBlockBytes), Carry()};
    bool unusual = true;
    if constexpr (isUtf16(Encoding)) {
        return countUtf16<Encoding>(block, s, count, before.cr);
    } else if constexpr (Encoding == TextEncoding::Gbk || Encoding == TextEncoding::Cp936) {
        unusual = block.any<GbkUnusual>();
        if (unusual && block.mask<Nul>() != 0)
            return false;
        const quint64 lead = unusual ? block.mask<GbkLead>() : block.mask<High>();
        if (!countPairs<GbkTrail, Encoding == TextEncoding::Gbk>(block, lead, before.due, count))
            return false;
        // Counted in every block: a test for them would guess wrong on text too often.
        countLineEnds(block, before.cr, count);
        return true;
    } else if constexpr (Encoding == TextEncoding::Big5) {
        // Bytes 80 to A0 begin a pair in no common text and end none: with them gone, every
        // high byte is a lead and a trail.
        if (block.any<Big5Unusual>())
            return false;
        countPairs<Big5AsciiTrail, false>(block, block.mask<High>(), before.due, count);
        countLineEnds(block, before.cr, count);
        return true;
    } else if constexpr (Encoding == TextEncoding::Utf8) {
        unusual = block.any<Utf8Unusual<true>>();
        bool rare = false;
        if (unusual && block.any<Utf8Unusual<false>>()) {
            if (block.mask<Nul>() != 0)
                return false;
            rare = block.any<Utf8Rare>();
        }
        if (!(rare ? countUtf8<true>(block, before.due, count)
                   : countUtf8<false>(block, before.due, count)))
            return false;
    } else if (block.any<Either<Nul, High>>()) {
        return false;
    }
    if (unusual)
        countLineEnds(block, before.cr, count);
    return true;
}

template <TextEncoding Encoding>
inline LineTail tailBefore(const uchar *s, qsizetype at, LineTail start)
{
    if (at == 0)
        return start;
    const qsizetype unit = unitBytes(Encoding);
    const char16_t last = unit == 2 ? unitAt(s + at - 2, Encoding) : s[at - 1];
    return last == '\r' ? LineTail::Cr : last == '\n' ? LineTail::Lf : LineTail::Other;
}

// Blocks follow one another at 64-byte steps; the points reported lie before a character
// that a block began and the next one ends.
template <TextEncoding Encoding>
[[gnu::always_inline]] inline BlockRun countRun(const uchar *s, qsizetype size, ScanState &state,
                                                qint64 threshold)
{
    BlockRun::Stop stop = BlockRun::Stop::Short;
    qint64 units = state.units;
    Carry carry;
    carry.cr = state.tail == LineTail::Cr;
    qsizetype at = 0;
    qsizetype lastAt = 0;
    qint64 unitsAtLast = units;
    Carry carryAtLast = carry;
    // Pairs of blocks first, a pair that declines or passes the threshold left to single steps.
    for (const qsizetype lastPair = size - 2 * kBlockBytes; at <= lastPair;) {
        BlockCount first;
        BlockCount second;
        if (!countBlock<Encoding>(s + at, carry, first) ||
            !countBlock<Encoding>(s + at + kBlockBytes, first.carry, second) ||
            units + first.units + second.units > threshold)
            break;
        lastAt = at + kBlockBytes;
        unitsAtLast = units + first.units;
        carryAtLast = first.carry;
        at += 2 * kBlockBytes;
        units = unitsAtLast + second.units;
        carry = second.carry;
    }
    for (const qsizetype lastStart = size - kBlockBytes; at <= lastStart;) {
        BlockCount count;
        if (!countBlock<Encoding>(s + at, carry, count)) {
            stop = BlockRun::Stop::Decline;
            break;
        }
        lastAt = at;
        unitsAtLast = units;
        carryAtLast = carry;
        at += kBlockBytes;
        units += count.units;
        carry = count.carry;
        if (units > threshold) {
            stop = BlockRun::Stop::Threshold;
            break;
        }
    }
    const Pending beforeLast = pendingOf<Encoding>(carryAtLast, s + lastAt);
    const Pending atEnd = pendingOf<Encoding>(carry, s + at);
    const qsizetype lastBlock = lastAt - beforeLast.bytes;
    const qsizetype consumed = at - atEnd.bytes;
    const BlockRun run{
        consumed,
        lastBlock,
        {unitsAtLast - beforeLast.units, tailBefore<Encoding>(s, lastBlock, state.tail)},
        stop};
    state = {units - atEnd.units, tailBefore<Encoding>(s, consumed, state.tail)};
    return run;
}

// The counter of this file's instruction set.
[[gnu::always_inline]] inline BlockRun countWithKernel(TextEncoding encoding, const uchar *s,
                                                       qsizetype size, ScanState &state,
                                                       qint64 threshold)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return countRun<TextEncoding::Gbk>(s, size, state, threshold);
    case TextEncoding::Utf8:
        return countRun<TextEncoding::Utf8>(s, size, state, threshold);
    case TextEncoding::Utf16Le:
        return countRun<TextEncoding::Utf16Le>(s, size, state, threshold);
    case TextEncoding::Utf16Be:
        return countRun<TextEncoding::Utf16Be>(s, size, state, threshold);
    case TextEncoding::Big5:
        return countRun<TextEncoding::Big5>(s, size, state, threshold);
    case TextEncoding::Cp936:
        return countRun<TextEncoding::Cp936>(s, size, state, threshold);
    case TextEncoding::Undecided:
        break;
    }
    return countRun<TextEncoding::Undecided>(s, size, state, threshold);
}

#undef KAVRIN_VECTORS

} // namespace

#include "pages/textsearch.h"

#include "pages/pageengine.h"
#include "pages/textcursor.h"
#include "pages/textencoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uchar folded(uchar byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

QString foldedText(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

bool isAsciiLetter(uchar byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The character starts of a stretch of text, asked in rising order.
class Boundaries final
{
public:
    Boundaries(const TextView &text, const TextCursor &start)
        : m_text(text), m_origin(start.pos), m_cursor(start)
    {
    }

    const TextView &text() const { return m_text; }
    qsizetype origin() const { return m_origin; }

    // The first character start at pos or after.
    const TextCursor &to(qsizetype pos)
    {
        if (m_cursor.pos < pos)
            advance(m_text, m_cursor, pos, kNever);
        return m_cursor;
    }

    bool startsAt(qsizetype pos) { return to(pos).pos == pos; }

private:
    const TextView &m_text;
    const qsizetype m_origin;
    TextCursor m_cursor;
};

// A trail byte that is an ASCII letter, kept apart from the letter of the same byte.
constexpr quint16 kTrailLetter = 0x100;

// Whether the ASCII letter at pos is a character of its own: in UTF-16 the low byte of a unit
// whose high byte is 0, the units lying at even offsets from the origin; in a double-byte code
// page a byte that is no pair's trail.
bool standsAlone(Boundaries &boundaries, qsizetype pos)
{
    const TextView &text = boundaries.text();
    const TextEncoding encoding = text.encoding();
    if (encoding == TextEncoding::Utf8)
        return true;
    if (isUtf16(encoding)) {
        const qsizetype unitStart = pos - (pos - boundaries.origin()) % 2;
        return unitStart + 1 < text.end() && unitAt(text.at(unitStart), encoding) < 0x100;
    }
    // Only a byte after a lead may be a trail; whether that byte is a lead, its start tells.
    if (pos == boundaries.origin())
        return true;
    const uchar before = *text.at(pos - 1);
    const bool lead = encoding == TextEncoding::Big5 ? Big5::isLead(before) : Gbk::isLead(before);
    return !lead || boundaries.startsAt(pos);
}

// A byte as the search compares it: an ASCII letter folded where it is a character of its
// own, but never where it is part of another, so that text and query fold alike.
quint16 symbolAt(Boundaries &boundaries, qsizetype pos)
{
    const uchar byte = *boundaries.text().at(pos);
    if (!isAsciiLetter(byte))
        return byte;
    return standsAlone(boundaries, pos) ? folded(byte) : byte | kTrailLetter;
}

// Finds the query in time linear in the text: Knuth, Morris and Pratt over the bytes as
// compared, a match kept where a character starts (in UTF-16 at an even offset, never inside
// a surrogate pair). A vector test of the first and last byte
// passes over the places where no match is under way.
class Matcher final
{
public:
    Matcher(TextEncoding encoding, const QString &query) : m_length(query.size())
    {
        const QByteArray bytes = encodeText(foldedText(query), encoding);
        const TextView view(reinterpret_cast<const uchar *>(bytes.constData()), 0, bytes.size(),
                            encoding, true);
        Boundaries boundaries(view, TextCursor{});
        for (qsizetype pos = 0; pos < bytes.size(); ++pos) {
            m_symbols.append(symbolAt(boundaries, pos));
            if (const uchar byte = uchar(m_symbols.back()); isAsciiLetter(byte))
                m_letters[folded(byte)] = true;
        }
        m_borders.resize(m_symbols.size() + 1);
        for (qsizetype q = 1, border = 0; q < m_symbols.size(); ++q) {
            while (border > 0 && m_symbols[q] != m_symbols[border])
                border = m_borders[border];
            if (m_symbols[q] == m_symbols[border])
                ++border;
            m_borders[q + 1] = border;
        }
    }

    bool isEmpty() const { return m_symbols.isEmpty(); }
    qint64 length() const { return m_length; }
    // The bytes a match starting in a piece may take beyond its end.
    qsizetype overlap() const { return qMax<qsizetype>(m_symbols.size() - 1, 0); }

    // The first or the last match starting in [from, limit) of the text read from start on.
    std::optional<TextCursor> find(const TextView &text, const TextCursor &start, qsizetype from,
                                   qsizetype limit, bool last) const
    {
        std::optional<TextCursor> found;
        forEach(text, start, from, limit, [&](const TextCursor &match) {
            found = match;
            return last;
        });
        return found;
    }

private:
    // Hands each match starting in [from, limit) to take, in order, while it returns true.
    template <typename Take>
    void forEach(const TextView &text, const TextCursor &start, qsizetype from, qsizetype limit,
                 Take &&take) const
    {
        const qsizetype size = m_symbols.size();
        const qsizetype lastStart = qMin(limit, text.end() - size + 1);
        Boundaries letters(text, start);
        Boundaries starts(text, start);
        qsizetype matched = 0;
        for (qsizetype pos = from; pos < lastStart + size - 1; ++pos) {
            if (matched == 0 && (pos = candidate(text, pos, lastStart)) == lastStart)
                return;
            const quint16 symbol = textSymbolAt(letters, pos);
            while (matched > 0 && symbol != m_symbols[matched])
                matched = m_borders[matched];
            if (symbol == m_symbols[matched])
                ++matched;
            if (matched == size) {
                if (starts.startsAt(pos + 1 - size) && !take(starts.to(pos + 1 - size)))
                    return;
                matched = m_borders[size];
            }
        }
    }

    // The symbol at pos as far as the query tells it apart: a letter that the query holds in
    // neither form differs from all its symbols whether it stands alone or not, and where it
    // stands is not looked up.
    quint16 textSymbolAt(Boundaries &letters, qsizetype pos) const
    {
        const uchar byte = *letters.text().at(pos);
        if (isAsciiLetter(byte) && !m_letters[folded(byte)])
            return byte | kTrailLetter;
        return symbolAt(letters, pos);
    }

    // The first place in [from, end) whose first, second and last byte may be the query's, or
    // end. The second tells apart the characters that share a common lead byte.
    qsizetype candidate(const TextView &text, qsizetype from, qsizetype end) const
    {
        const qsizetype last = m_symbols.size() - 1;
        const qsizetype second = qMin<qsizetype>(1, last);
        const auto cases = [](quint16 symbol) {
            const uchar lower = folded(uchar(symbol));
            return std::pair(lower, isAsciiLetter(lower) ? uchar(lower - ('a' - 'A')) : lower);
        };
        const auto [firstLower, firstUpper] = cases(m_symbols.front());
        const auto [secondLower, secondUpper] = cases(m_symbols[second]);
        const auto [lastLower, lastUpper] = cases(m_symbols.back());
#if defined(__SSE2__)
        const auto equal = [](const uchar *at, uchar lower, uchar upper) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(lower))),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(char(upper))));
        };
        for (; end - from >= 16; from += 16) {
            const uchar *s = text.at(from);
            const __m128i ends = _mm_and_si128(equal(s, firstLower, firstUpper),
                                               equal(s + last, lastLower, lastUpper));
            if (const int bits = _mm_movemask_epi8(
                    _mm_and_si128(ends, equal(s + second, secondLower, secondUpper))))
                return from + std::countr_zero(quint32(bits));
        }
#endif
        const auto either = [](uchar byte, uchar lower, uchar upper) {
            return byte == lower || byte == upper;
        };
        for (; from < end; ++from) {
            const uchar *s = text.at(from);
            if (either(s[0], firstLower, firstUpper) && either(s[second], secondLower, secondUpper) &&
                either(s[last], lastLower, lastUpper))
                return from;
        }
        return end;
    }

    const qint64 m_length;
    QList<quint16> m_symbols;
    // The letters the query holds, folded, in either form.
    std::array<bool, 256> m_letters{};
    // The longest proper border of each prefix of the symbols, by the prefix's length.
    QList<qsizetype> m_borders;
};

} // namespace

SearchHit findText(const QString &path, const QString &query, qint64 from,
                   SearchDirection direction, qint32 wordsPerPage, TextEncoding encoding,
                   const std::atomic<bool> *cancel)
{
    TextBytes text(path, encoding);
    const Matcher matcher(text.encoding(), query);
    if (matcher.isEmpty())
        return {};
    QList<TextPiece> pieces = text.pieces();
    const bool forward = direction == SearchDirection::Forward;
    const auto look = [&](const TextView &view, const TextCursor &start, qsizetype begin,
                          qsizetype end) {
        return matcher.find(view, start, begin, end, !forward);
    };
    // Each piece is searched and counted in one visit, its units and its match counted from
    // its start; it is read with the bytes a match starting in it may take beyond its end.
    QList<std::optional<TextCursor>> found(pieces.size());
    QList<qint64> units(pieces.size());
    const bool scanned = text.scan(
        pieces, matcher.overlap(),
        [&](qsizetype index, const TextPiece &piece, const TextView &view) {
            TextCursor start = pieceStart(piece);
            found[index] = look(view, start, piece.begin, piece.end);
            advance(view, start, piece.end, kNever);
            units[index] = start.state.units;
        },
        cancel);
    if (!scanned) {
        SearchHit hit;
        hit.cancelled = true;
        return hit;
    }
    const QList<TextCursor> starts = pieceStarts(pieces, units);
    const qsizetype split = cursorAtUnits(text, pieces, starts, qMax<qint64>(from, 0)).pos;
    const qsizetype splitPiece =
        std::find_if(pieces.cbegin(), pieces.cend(),
                     [&](const TextPiece &piece) { return split < piece.end; }) -
        pieces.cbegin();
    // The piece holding the split once more, on one side of it.
    const auto inSplitPiece = [&](bool afterSplit) -> std::optional<TextCursor> {
        if (splitPiece == pieces.size())
            return std::nullopt;
        const TextPiece &piece = pieces[splitPiece];
        QByteArray buffer;
        const TextView view = text.read(piece.begin, piece.end + matcher.overlap(), buffer);
        const TextCursor &start = starts[splitPiece];
        return afterSplit ? look(view, start, split, piece.end)
                          : look(view, start, piece.begin, split);
    };
    // The match nearest the split's side among pieces [begin, end).
    const auto among = [&](qsizetype begin, qsizetype end) -> std::optional<TextCursor> {
        for (qsizetype step = 0; step < end - begin; ++step) {
            const qsizetype index = forward ? begin + step : end - 1 - step;
            if (std::optional<TextCursor> match = found[index]) {
                match->state.units += starts[index].state.units;
                return match;
            }
        }
        return std::nullopt;
    };
    const qsizetype afterSplit = qMin(splitPiece + 1, pieces.size());
    // On from the split in its piece, then the pieces beyond; the wrap comes round from the
    // other end back to the split.
    SearchHit hit;
    std::optional<TextCursor> match = inSplitPiece(forward);
    if (!match)
        match = forward ? among(afterSplit, pieces.size()) : among(0, splitPiece);
    if (!match) {
        hit.wrapped = true;
        match = forward ? among(0, splitPiece) : among(afterSplit, pieces.size());
        if (!match)
            match = inSplitPiece(!forward);
    }
    if (!match)
        return {};
    hit.found = true;
    hit.start = match->state.units;
    hit.length = matcher.length();
    hit.page = pageOf(hit.start, wordsPerPage);
    // From the character holding the page's first unit: a page may start inside a line end
    // or a surrogate pair, with the rest of it.
    const qint64 firstUnit = pageStart(hit.page, wordsPerPage);
    TextCursor before = cursorAtUnits(text, pieces, starts, qMax<qint64>(firstUnit - 1, 0));
    const qint64 skipped = qMax<qint64>(firstUnit - before.state.units, 0);
    // The bytes of the match's first character too: where the one before it ends may hang on
    // them, as a lead and a digit do.
    QByteArray buffer;
    const TextView view = text.read(before.pos, match->pos + kLongestCharacter, buffer);
    const QString prefix = decodeFrom(view, before, match->pos, kNever);
    hit.shownStart = shownLength(QStringView(prefix).sliced(qMin(skipped, prefix.size())));
    return hit;
}

qsizetype shownLength(QStringView pageStart)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < pageStart.size(); ++i) {
        if (pageStart[i] == u'\r' && i + 1 < pageStart.size() && pageStart[i + 1] == u'\n')
            ++i;
        ++length;
    }
    const bool leadingBreak = pageStart.startsWith(u'\r') || pageStart.startsWith(u'\n');
    return leadingBreak ? length - 1 : length;
}

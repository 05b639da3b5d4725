#include "pages/textsearch.h"

#include "pages/pageengine.h"
#include "pages/textcursor.h"
#include "pages/textencoder.h"

#include <algorithm>
#include <bit>
#include <optional>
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

// A cursor that walks a piece of the text forward, back to the piece's start for an
// earlier place.
class Walker final
{
public:
    Walker(const TextView &text, const TextCursor &start)
        : m_text(text), m_start(start), m_cursor(start)
    {
    }

    const TextView &text() const { return m_text; }

    // The first character boundary at byte pos or after.
    const TextCursor &to(qsizetype pos)
    {
        if (pos < m_cursor.pos)
            m_cursor = m_start;
        advance(m_text, m_cursor, pos, kNoUnitLimit);
        return m_cursor;
    }

private:
    const TextView &m_text;
    const TextCursor m_start;
    TextCursor m_cursor;
};

// Finds the query's bytes, ASCII letters folded: a vector test of its first and last byte
// proposes places, and each place found is then checked on the decoded text.
class Matcher final
{
public:
    Matcher(TextEncoding encoding, const QString &query)
        : m_query(foldedText(query)), m_bytes(encodeText(m_query, encoding))
    {
        for (char &byte : m_bytes)
            byte = char(folded(uchar(byte)));
    }

    qint64 length() const { return m_query.size(); }
    // The bytes a match starting in a piece may take beyond its end.
    qsizetype overlap() const { return qMax<qsizetype>(m_bytes.size() - 1, 0); }

    // The first match starting in [from, limit), walking the walker there.
    std::optional<TextCursor> first(Walker &walker, qsizetype from, qsizetype limit) const
    {
        const qsizetype last = m_bytes.size() - 1;
        if (last < 0)
            return std::nullopt;
        const TextView &text = walker.text();
        const qsizetype end = qMin(limit, text.end() - last);
        for (qsizetype at = from; (at = candidate(text, at, end)) < end;) {
            const TextCursor &cursor = walker.to(at);
            if (cursor.pos == at && matchesAt(text, cursor))
                return cursor;
            at = qMax(at + 1, cursor.pos);
        }
        return std::nullopt;
    }

    // The last match starting in [from, limit).
    std::optional<TextCursor> last(Walker &walker, qsizetype from, qsizetype limit) const
    {
        std::optional<TextCursor> found;
        for (auto next = first(walker, from, limit); next;
             next = first(walker, next->pos + 1, limit))
            found = next;
        return found;
    }

private:
    bool bytesMatch(const TextView &text, qsizetype at) const
    {
        const uchar *s = text.at(at);
        for (qsizetype i = 0; i < m_bytes.size(); ++i) {
            if (folded(s[i]) != uchar(m_bytes[i]))
                return false;
        }
        return true;
    }

    // The first place in [from, end) whose bytes are the query's; end when there is none.
    qsizetype candidate(const TextView &text, qsizetype from, qsizetype end) const
    {
#if defined(__SSE2__)
        const qsizetype last = m_bytes.size() - 1;
        const auto either = [](uchar byte) {
            const uchar upper = byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
            return std::pair(_mm_set1_epi8(char(byte)), _mm_set1_epi8(char(upper)));
        };
        const auto [firstLower, firstUpper] = either(uchar(m_bytes.front()));
        const auto [lastLower, lastUpper] = either(uchar(m_bytes.back()));
        const auto equal = [](const uchar *at, __m128i lower, __m128i upper) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            return _mm_or_si128(_mm_cmpeq_epi8(v, lower), _mm_cmpeq_epi8(v, upper));
        };
        for (; end - from >= 16; from += 16) {
            const uchar *s = text.at(from);
            for (quint32 bits = quint32(_mm_movemask_epi8(_mm_and_si128(
                     equal(s, firstLower, firstUpper), equal(s + last, lastLower, lastUpper))));
                 bits != 0; bits &= bits - 1) {
                const qsizetype at = from + std::countr_zero(bits);
                if (bytesMatch(text, at))
                    return at;
            }
        }
#endif
        while (from < end && !bytesMatch(text, from))
            ++from;
        return from;
    }

    bool matchesAt(const TextView &text, TextCursor cursor) const
    {
        return foldedText(decodeFrom(text, cursor, text.end(), m_query.size())) == m_query;
    }

    const QString m_query;
    QByteArray m_bytes;
};

} // namespace

SearchHit findText(const QString &path, const QString &query, qint64 from,
                   SearchDirection direction, qint32 wordsPerPage, TextEncoding encoding)
{
    TextBytes text(path, encoding);
    const Matcher matcher(text.encoding(), query);
    QList<TextPiece> pieces = text.pieces();
    const bool forward = direction == SearchDirection::Forward;
    const auto look = [&](Walker &walker, qsizetype begin, qsizetype end) {
        return forward ? matcher.first(walker, begin, end) : matcher.last(walker, begin, end);
    };
    // Each piece is searched and counted in one visit, its units and its match counted from
    // its start; it is read with the bytes a match starting in it may take beyond its end.
    QList<std::optional<TextCursor>> found(pieces.size());
    QList<qint64> units(pieces.size());
    text.scan(pieces, matcher.overlap(),
              [&](qsizetype index, const TextPiece &piece, const TextView &view) {
                  Walker walker(view, pieceStart(piece));
                  found[index] = look(walker, piece.begin, piece.end);
                  units[index] = walker.to(piece.end).state.units;
              });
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
        Walker walker(view, starts[splitPiece]);
        return afterSplit ? look(walker, split, piece.end) : look(walker, piece.begin, split);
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
    const QString prefix = decodeFrom(view, before, match->pos, kNoUnitLimit);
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

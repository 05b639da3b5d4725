#include "pages/textsearch.h"

#include "pages/textscan.h"

#include <algorithm>
#include <array>
#include <optional>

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
    Walker(const TextBytes &text, const TextCursor &start)
        : m_text(text), m_start(start), m_cursor(start)
    {
    }

    // The first character boundary at byte pos or after.
    const TextCursor &to(qsizetype pos)
    {
        if (pos < m_cursor.pos)
            m_cursor = m_start;
        advance(m_text, m_cursor, pos, kNoUnitLimit);
        return m_cursor;
    }

private:
    const TextBytes &m_text;
    const TextCursor m_start;
    TextCursor m_cursor;
};

// Finds the query's bytes, ASCII letters folded, with Horspool's skips; each place found is
// then checked on the decoded text.
class Matcher final
{
public:
    Matcher(const TextBytes &text, const QString &query)
        : m_text(text), m_query(foldedText(query)), m_bytes(encodeText(m_query, text.encoding()))
    {
        for (char &byte : m_bytes)
            byte = char(folded(uchar(byte)));
        m_skip.fill(m_bytes.size());
        for (qsizetype i = 0; i + 1 < m_bytes.size(); ++i)
            m_skip[uchar(m_bytes[i])] = m_bytes.size() - 1 - i;
    }

    qint64 length() const { return m_query.size(); }

    // The first match starting in [from, limit), walking the walker there.
    std::optional<TextCursor> first(Walker &walker, qsizetype from, qsizetype limit) const
    {
        const uchar *s = m_text.data();
        const qsizetype last = m_bytes.size() - 1;
        if (last < 0)
            return std::nullopt;
        const uchar *pattern = reinterpret_cast<const uchar *>(m_bytes.constData());
        for (qsizetype at = from; at < limit && at + last < m_text.size();) {
            qsizetype i = last;
            while (i >= 0 && folded(s[at + i]) == pattern[i])
                --i;
            if (i >= 0) {
                at += m_skip[folded(s[at + last])];
                continue;
            }
            const TextCursor &cursor = walker.to(at);
            if (cursor.pos == at && matchesAt(cursor))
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
    bool matchesAt(TextCursor cursor) const
    {
        return foldedText(decodeFrom(m_text, cursor, m_text.size(), m_query.size())) == m_query;
    }

    const TextBytes &m_text;
    const QString m_query;
    QByteArray m_bytes;
    std::array<qsizetype, 256> m_skip;
};

} // namespace

SearchHit findText(const QString &path, const QString &query, qint64 from,
                   SearchDirection direction, qint32 wordsPerPage)
{
    const TextBytes text(path);
    const Matcher matcher(text, query);
    const QList<TextPiece> pieces = splitText(text);
    const QList<TextCursor> starts = pieceStarts(text, pieces);
    const qsizetype split = cursorAtUnits(text, pieces, starts, qMax<qint64>(from, 0)).pos;
    // No match holds a line end, so none runs from one piece into the next: each piece is
    // searched on its own, on both sides of the split, for the way on and for the wrap.
    const bool forward = direction == SearchDirection::Forward;
    QList<std::optional<TextCursor>> onward(pieces.size());
    QList<std::optional<TextCursor>> wrapped(pieces.size());
    runParallel(pieces.size(), [&](qsizetype index) {
        const TextPiece &piece = pieces[index];
        Walker walker(text, starts[index]);
        const auto look = [&](qsizetype begin, qsizetype end) {
            return forward ? matcher.first(walker, begin, end) : matcher.last(walker, begin, end);
        };
        std::optional<TextCursor> &after = forward ? onward[index] : wrapped[index];
        std::optional<TextCursor> &before = forward ? wrapped[index] : onward[index];
        if (piece.begin < split)
            before = look(piece.begin, qMin(piece.end, split));
        if (piece.end > split)
            after = look(qMax(piece.begin, split), piece.end);
    });
    const auto pick = [&](const QList<std::optional<TextCursor>> &found) {
        const auto has = [](const std::optional<TextCursor> &match) { return match.has_value(); };
        if (forward) {
            const auto first = std::find_if(found.cbegin(), found.cend(), has);
            return first == found.cend() ? std::nullopt : *first;
        }
        const auto last = std::find_if(found.crbegin(), found.crend(), has);
        return last == found.crend() ? std::nullopt : *last;
    };
    SearchHit hit;
    std::optional<TextCursor> match = pick(onward);
    if (!match) {
        match = pick(wrapped);
        hit.wrapped = true;
    }
    if (!match)
        return {};
    hit.found = true;
    hit.start = match->state.units;
    hit.length = matcher.length();
    hit.page = pageOf(hit.start, wordsPerPage);
    // From the character holding the page's first unit: a page may start inside a line end
    // or a surrogate pair, with the rest of it.
    const qint64 pageStart = qint64(hit.page - 1) * pageUnits(wordsPerPage);
    TextCursor before = cursorAtUnits(text, pieces, starts, qMax<qint64>(pageStart - 1, 0));
    const qint64 skipped = qMax<qint64>(pageStart - before.state.units, 0);
    const QString prefix = decodeFrom(text, before, match->pos, kNoUnitLimit);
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

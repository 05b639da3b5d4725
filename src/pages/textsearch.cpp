#include "pages/textsearch.h"

#include "pages/textscan.h"

#include <array>
#include <optional>
#include <vector>

namespace {

constexpr qsizetype kMarkBytes = 1 << 20;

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

// A cursor over the text that keeps a point every kMarkBytes, so that going back to an
// earlier place starts near it instead of at the text's start.
class Walker final
{
public:
    explicit Walker(const TextBytes &text) : m_text(text), m_marks(1) {}

    // The first character boundary at byte pos or after.
    const TextCursor &to(qsizetype pos)
    {
        return walk([&](const TextCursor &c) { return c.pos <= pos; }, pos, kNoUnitLimit);
    }

    // The first character boundary at offset units or after.
    const TextCursor &toUnits(qint64 units)
    {
        return walk([&](const TextCursor &c) { return c.state.units <= units; }, m_text.size(),
                    units);
    }

private:
    template <typename Before>
    const TextCursor &walk(Before before, qsizetype byteLimit, qint64 unitLimit)
    {
        if (!before(m_cursor)) {
            auto mark = m_marks.crbegin();
            while (!before(*mark))
                ++mark;
            m_cursor = *mark;
        }
        while (m_cursor.pos < qMin(byteLimit, m_text.size()) && m_cursor.state.units < unitLimit) {
            const qsizetype next = (m_cursor.pos / kMarkBytes + 1) * kMarkBytes;
            advance(m_text, m_cursor, qMin(byteLimit, next), unitLimit);
            if (m_cursor.pos >= next && m_marks.back().pos < next)
                m_marks.push_back(m_cursor);
        }
        return m_cursor;
    }

    const TextBytes &m_text;
    TextCursor m_cursor;
    std::vector<TextCursor> m_marks;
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
    Walker walker(text);
    const qsizetype split = walker.toUnits(qMax<qint64>(from, 0)).pos;
    const qsizetype end = text.size();
    std::optional<TextCursor> match;
    bool wrapped = false;
    if (direction == SearchDirection::Forward) {
        match = matcher.first(walker, split, end);
        if (!match && (wrapped = true))
            match = matcher.first(walker, 0, split);
    } else {
        match = matcher.last(walker, 0, split);
        if (!match && (wrapped = true))
            match = matcher.last(walker, split, end);
    }
    if (!match)
        return {};
    SearchHit hit;
    hit.found = true;
    hit.wrapped = wrapped;
    hit.start = match->state.units;
    hit.length = matcher.length();
    hit.page = pageOf(hit.start, wordsPerPage);
    TextCursor pageStart = walker.toUnits(qint64(hit.page - 1) * pageUnits(wordsPerPage));
    hit.shownStart = shownLength(decodeFrom(text, pageStart, match->pos, kNoUnitLimit));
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

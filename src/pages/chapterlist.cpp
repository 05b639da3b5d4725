#include "pages/chapterlist.h"

#include "pages/pageengine.h"
#include "pages/textcursor.h"
#include "pages/textencoder.h"

#include <algorithm>
#include <array>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

QStringView trimmed(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool isNumeral(QChar c)
{
    static const QString numerals = QStringLiteral(
        "〇一二三四五六七八九十百千万零两壹贰叁肆伍陆柒捌玖拾佰仟0123456789０１２３４５６７８９");
    return numerals.contains(c);
}

const QStringList &namedHeadings()
{
    static const QStringList names = {QStringLiteral("序章"), QStringLiteral("楔子"),
                                      QStringLiteral("引子"), QStringLiteral("序言"),
                                      QStringLiteral("前言"), QStringLiteral("后记"),
                                      QStringLiteral("尾声"), QStringLiteral("番外")};
    return names;
}

// The first characters a heading can begin with, in the file's code page: any other line is
// no heading, so only these lines are decoded.
class HeadingStarts final
{
public:
    explicit HeadingStarts(TextEncoding encoding)
    {
        m_fullWidthBlank = encodeText(QStringLiteral("\u3000"), encoding);
        m_starts.append(encodeText(QStringLiteral("第"), encoding));
        for (const QString &name : namedHeadings())
            m_starts.append(encodeText(name.left(1), encoding));
        for (const QByteArray &start : std::as_const(m_starts)) {
            if (!start.isEmpty())
                m_firstBytes[uchar(start.front())] = true;
        }
    }

    // Whether the line s[0, size) may be a heading.
    bool mayStart(const uchar *s, qsizetype size) const
    {
        qsizetype at = 0;
        for (;;) {
            if (at < size && (s[at] == ' ' || s[at] == '\t')) {
                ++at;
            } else if (startsWith(s + at, size - at, m_fullWidthBlank)) {
                at += m_fullWidthBlank.size();
            } else {
                break;
            }
        }
        // Most lines begin with no heading's first byte: they are done with one look.
        if (at == size || !m_firstBytes[s[at]])
            return false;
        return std::any_of(m_starts.cbegin(), m_starts.cend(), [&](const QByteArray &start) {
            return startsWith(s + at, size - at, start);
        });
    }

private:
    // Inline: the sequences are two or three bytes, too short to pay for a call.
    static bool startsWith(const uchar *s, qsizetype size, const QByteArray &bytes)
    {
        if (size < bytes.size())
            return false;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (s[i] != uchar(bytes[i]))
                return false;
        }
        return true;
    }

    QByteArray m_fullWidthBlank;
    QList<QByteArray> m_starts;
    std::array<bool, 256> m_firstBytes{};
};

} // namespace

bool isHeading(QStringView line)
{
    const QStringView text = trimmed(line);
    if (text.isEmpty() || text.size() > kMaxHeadingLength)
        return false;
    for (const QString &name : namedHeadings()) {
        if (text.startsWith(name))
            return text.size() == name.size() || isBlank(text[name.size()]);
    }
    if (text[0] != u'第')
        return false;
    qsizetype at = 1;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    const qsizetype digits = at;
    while (at < text.size() && isNumeral(text[at]))
        ++at;
    if (at == digits)
        return false;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at < text.size() && QStringView(u"章回节卷集部篇").contains(text[at]);
}

ChapterTable listChapterTable(const QString &path)
{
    TextBytes text(path);
    const HeadingStarts starts(text.encoding());
    QList<TextPiece> pieces = text.pieces();
    // Each piece on its own, offsets counted from its start, then put end to end. A piece's
    // headings stay in one table, no string of their own: what the threads allocate is a few
    // large blocks, which the allocator gives back once they are freed.
    QList<ChapterTable> found(pieces.size());
    QList<qint64> units(pieces.size());
    text.scan(pieces, 0, [&](qsizetype index, const TextPiece &piece, const TextView &view) {
        const qsizetype pieceEnd = piece.end;
        TextCursor cursor = pieceStart(piece);
        // A piece cut inside a line, one far too long to be a heading, begins with its rest.
        qsizetype lineStart = piece.begin == 0 || piece.tail != LineTail::Other
                                  ? piece.begin
                                  : findLineEnd(view, piece.begin, pieceEnd) + 1;
        // Only the lines that may be headings are counted up to one by one.
        while (lineStart < pieceEnd) {
            const qsizetype lineEnd = findLineEnd(view, lineStart, pieceEnd);
            if (starts.mayStart(view.at(lineStart), lineEnd - lineStart)) {
                advance(view, cursor, lineStart, kNoUnitLimit);
                TextCursor line = cursor;
                QString heading = decodeFrom(view, line, lineEnd, 4 * kMaxHeadingLength);
                // The line end the text's last line is given.
                if (line.pos == pieceEnd && heading.endsWith(u"\r\n"))
                    heading.chop(2);
                if (line.pos == lineEnd && isHeading(heading)) {
                    const QStringView title = trimmed(heading);
                    const qint64 offset = cursor.state.units + (title.data() - heading.data());
                    found[index].append(title, offset);
                }
            }
            lineStart = lineEnd + 1;
        }
        advance(view, cursor, pieceEnd, kNoUnitLimit);
        units[index] = cursor.state.units;
    });
    const QList<TextCursor> pieceBegins = pieceStarts(pieces, units);
    ChapterTable chapters;
    for (qsizetype index = 0; index < pieces.size(); ++index)
        chapters.append(found[index], pieceBegins[index].state.units);
    return chapters;
}

QList<Chapter> listChapters(const QString &path, qint32 wordsPerPage)
{
    const ChapterTable table = listChapterTable(path);
    QList<Chapter> chapters;
    chapters.reserve(table.size());
    for (qsizetype index = 0; index < table.size(); ++index) {
        const qint64 offset = table.offset(index);
        chapters.append({table.title(index).toString(), offset, pageOf(offset, wordsPerPage)});
    }
    return chapters;
}

qsizetype chapterAt(const QList<Chapter> &chapters, qint64 offset)
{
    const auto after = std::upper_bound(chapters.cbegin(), chapters.cend(), offset,
                                        [](qint64 o, const Chapter &c) { return o < c.offset; });
    return qMax<qsizetype>(0, after - chapters.cbegin() - 1);
}

#include "pages/chapterlist.h"

#include "pages/textscan.h"

#include <algorithm>
#include <cstring>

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
        return std::any_of(m_starts.cbegin(), m_starts.cend(), [&](const QByteArray &start) {
            return startsWith(s + at, size - at, start);
        });
    }

private:
    static bool startsWith(const uchar *s, qsizetype size, const QByteArray &bytes)
    {
        return size >= bytes.size() && std::memcmp(s, bytes.constData(), size_t(bytes.size())) == 0;
    }

    QByteArray m_fullWidthBlank;
    QList<QByteArray> m_starts;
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

QList<Chapter> listChapters(const QString &path, qint32 wordsPerPage)
{
    const TextBytes text(path);
    const HeadingStarts starts(text.encoding());
    const QList<TextPiece> pieces = splitText(text);
    // Each piece on its own, offsets counted from its start, then put end to end.
    QList<QList<Chapter>> found(pieces.size());
    QList<qint64> units(pieces.size());
    runParallel(pieces.size(), [&](qsizetype index) {
        const uchar *s = text.data();
        const qsizetype pieceEnd = pieces[index].end;
        TextCursor cursor = pieceStart(text, pieces[index]);
        // Only the lines that may be headings are counted up to one by one.
        for (qsizetype lineStart = pieces[index].begin; lineStart < pieceEnd;) {
            const qsizetype lineEnd = findLineEnd(text, lineStart, pieceEnd);
            if (starts.mayStart(s + lineStart, lineEnd - lineStart)) {
                advance(text, cursor, lineStart, kNoUnitLimit);
                TextCursor line = cursor;
                QString heading = decodeFrom(text, line, lineEnd, 4 * kMaxHeadingLength);
                if (line.pos == text.size() && heading.endsWith(u"\r\n"))
                    heading.chop(2); // the line end the text's last line is given
                if (line.pos == lineEnd && isHeading(heading)) {
                    const QStringView title = trimmed(heading);
                    const qint64 offset = cursor.state.units + (title.data() - heading.data());
                    found[index].append({title.toString(), offset, 0});
                }
            }
            lineStart = lineEnd + 1;
        }
        advance(text, cursor, pieceEnd, kNoUnitLimit);
        units[index] = cursor.state.units;
    });
    QList<Chapter> chapters;
    qint64 before = 0;
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        for (Chapter &chapter : found[index]) {
            chapter.offset += before;
            chapter.page = pageOf(chapter.offset, wordsPerPage);
            chapters.append(std::move(chapter));
        }
        before += units[index];
    }
    return chapters;
}

qsizetype chapterAt(const QList<Chapter> &chapters, qint64 offset)
{
    const auto after = std::upper_bound(chapters.cbegin(), chapters.cend(), offset,
                                        [](qint64 o, const Chapter &c) { return o < c.offset; });
    return qMax<qsizetype>(0, after - chapters.cbegin() - 1);
}

#include "pages/chapterlist.h"

#include "pages/chapterheading.h"
#include "pages/textcursor.h"
#include "pages/textencoder.h"

#include <algorithm>
#include <array>

namespace {

// A heading's line is decoded so far: blanks around it may make it longer than its title.
constexpr qint64 kHeadingUnits = 4 * kMaxHeadingLength;
// The most bytes those take.
constexpr qsizetype kHeadingBytes = kHeadingUnits * kLongestCharacter;

// The first characters a heading can begin with, in the file's code page: any other line is
// no heading, so only these lines are decoded.
class HeadingStarts final
{
public:
    explicit HeadingStarts(TextEncoding encoding)
    {
        for (const QStringView blank : {u" ", u"\t", u"\u3000"})
            m_blanks.append(encodeText(blank, encoding));
        // A character the code page has no bytes for begins no line of the file.
        for (QChar first : headingFirstCharacters()) {
            if (QByteArray start = encodeText(QString(first), encoding); !start.isEmpty()) {
                m_firstBytes[uchar(start.front())] = true;
                m_starts.append(std::move(start));
            }
        }
    }

    // Whether the line s[0, size) may be a heading.
    bool mayStart(const uchar *s, qsizetype size) const
    {
        qsizetype at = 0;
        for (bool blank = true; blank;) {
            const auto found =
                std::find_if(m_blanks.cbegin(), m_blanks.cend(), [&](const QByteArray &bytes) {
                    return startsWith(s + at, size - at, bytes);
                });
            blank = found != m_blanks.cend();
            if (blank)
                at += found->size();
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

    QList<QByteArray> m_blanks;
    QList<QByteArray> m_starts;
    std::array<bool, 256> m_firstBytes{};
};

} // namespace

ChapterTable listChapterTable(const QString &path, TextEncoding encoding)
{
    TextBytes text(path, encoding);
    const HeadingStarts starts(text.encoding());
    QList<TextPiece> pieces = text.pieces();
    // Each piece on its own, offsets counted from its start, then put end to end. A line
    // belongs to the piece it starts in; one that runs on past the bytes read after the piece
    // is longer than any heading. A piece's headings stay in one table, no string of their own:
    // what the threads allocate is a few large blocks, which the allocator gives back once they
    // are freed.
    QList<ChapterTable> found(pieces.size());
    QList<qint64> units(pieces.size());
    text.scan(
        pieces, kHeadingBytes, [&](qsizetype index, const TextPiece &piece, const TextView &view) {
            const qsizetype pieceEnd = piece.end;
            const qsizetype lineEndBytes = unitBytes(view.encoding());
            TextCursor cursor = pieceStart(piece);
            // A piece cut inside a line begins with the rest of a line of the piece before.
            qsizetype lineStart = index == 0 || piece.tail != LineTail::Other
                                      ? piece.begin
                                      : findLineEnd(view, piece.begin, pieceEnd) + lineEndBytes;
            // Only the lines that may be headings are counted up to one by one.
            while (lineStart < pieceEnd) {
                const qsizetype lineEnd = findLineEnd(view, lineStart, view.end());
                const bool whole = lineEnd < view.end() || view.endsText();
                if (whole && starts.mayStart(view.at(lineStart), lineEnd - lineStart)) {
                    advance(view, cursor, lineStart, kNever);
                    TextCursor line = cursor;
                    QString heading = decodeFrom(view, line, lineEnd, kHeadingUnits);
                    // The line end the text's last line is given.
                    if (line.pos == view.end() && heading.endsWith(u"\r\n"))
                        heading.chop(2);
                    if (line.pos == lineEnd && isHeading(heading)) {
                        const QStringView title = stripBlanks(heading);
                        const qint64 offset = cursor.state.units + (title.data() - heading.data());
                        found[index].append(title, offset);
                    }
                }
                lineStart = lineEnd + lineEndBytes;
            }
            advance(view, cursor, pieceEnd, kNever);
            units[index] = cursor.state.units;
        });
    const QList<TextCursor> pieceBegins = pieceStarts(pieces, units);
    ChapterTable chapters;
    for (qsizetype index = 0; index < pieces.size(); ++index)
        chapters.append(found[index], pieceBegins[index].state.units);
    return chapters;
}

/*
 * Checks bytes for well-formed UTF-8, and matches a text's first bytes against one table of
 * byte-order marks, either for a given encoding or to find one.
 */
#include "pages/textdecoder.h"

#include <QByteArrayView>

bool isUtf8Window(const uchar *s, qsizetype size, bool cutByEdge)
{
    for (qsizetype index = 0; index < size;) {
        if (s[index] < 0x80) {
            ++index;
            continue;
        }
        // With cutByEdge, E4 B8 at the end gives length 0, hence true; without it, length 1 and
        // invalid, hence false.
        const DecodedChar decoded = decodeUtf8Char(s + index, size - index, !cutByEdge);
        if (decoded.length == 0)
            return true;
        if (!decoded.valid)
            return false;
        index += decoded.length;
    }
    return true;
}

namespace {

struct Mark
{
    TextEncoding encoding;
    QByteArrayView bytes;
};

// No mark is the start of another, so their order does not matter.
constexpr Mark kMarks[] = {{TextEncoding::Utf8, "\xEF\xBB\xBF"},
                           {TextEncoding::Utf16Le, "\xFF\xFE"},
                           {TextEncoding::Utf16Be, "\xFE\xFF"}};

bool startsWith(const uchar *s, qsizetype size, QByteArrayView bytes)
{
    // The size test comes first, keeping the comparison within s[0, size).
    return size >= bytes.size() && QByteArrayView(s, bytes.size()) == bytes;
}

} // namespace

qsizetype markLength(TextEncoding encoding, const uchar *s, qsizetype size)
{
    // Another encoding's mark counts 0: EF BB BF under Gbk stays text.
    for (const Mark &mark : kMarks) {
        if (mark.encoding == encoding && startsWith(s, size, mark.bytes))
            return mark.bytes.size();
    }
    return 0;
}

TextEncoding markedEncoding(const uchar *s, qsizetype size)
{
    for (const Mark &mark : kMarks) {
        if (startsWith(s, size, mark.bytes))
            return mark.encoding;
    }
    return TextEncoding::Undecided;
}

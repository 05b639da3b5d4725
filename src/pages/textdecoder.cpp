#include "pages/textdecoder.h"

bool isUtf8Window(const uchar *s, qsizetype size, bool cutByEdge)
{
    for (qsizetype index = 0; index < size;) {
        if (s[index] == 0)
            return true;
        if (s[index] < 0x80) {
            ++index;
            continue;
        }
        const DecodedChar decoded = decodeUtf8Char(s + index, size - index, !cutByEdge);
        if (decoded.length == 0)
            return true;
        if (!decoded.valid)
            return false;
        index += decoded.length;
    }
    return true;
}

#pragma once

#include "pages/big5table.h"
#include "pages/gbktable.h"

#include <QtGlobal>
#include <limits>

// The plain reading of a text file, which the block counter must agree with: line ends made
// CR LF, the first NUL ending the text, every byte that forms no character giving U+FFFD.
// In UTF-16 all of this holds for its two-byte units in place of bytes.

enum class TextEncoding : quint8
{
    Undecided,
    Gbk, // code page 936 with the four-byte sequences of GB18030
    Utf8,
    Utf16Le,
    Utf16Be,
    Big5,
    Cp936 // code page 936 alone: pairs and 0x80, no four-byte sequences
};

constexpr bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The bytes of the smallest character: a line end, a blank or a NUL.
constexpr qsizetype unitBytes(TextEncoding encoding)
{
    return isUtf16(encoding) ? 2 : 1;
}

// The UTF-16 unit at s.
constexpr char16_t unitAt(const uchar *s, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Be ? char16_t(s[0] << 8 | s[1])
                                             : char16_t(s[1] << 8 | s[0]);
}

// The longest byte-order mark.
constexpr qsizetype kLongestMark = 3;

// The length of the byte-order mark of that encoding that s[0, size) starts with; 0 for none.
qsizetype markLength(TextEncoding encoding, const uchar *s, qsizetype size);

// The encoding whose byte-order mark s[0, size) starts with; Undecided for none.
TextEncoding markedEncoding(const uchar *s, qsizetype size);

// The last byte before a point, as far as line ends care.
enum class LineTail : quint8
{
    Other,
    Cr,
    Lf
};

// A point between two characters: what the text before it counts and how it ended.
struct ScanState
{
    qint64 units = 0; // UTF-16 units of the normalised text before the point
    LineTail tail = LineTail::Other;
};

struct DecodedChar
{
    int length; // bytes taken; 0 when the given bytes end inside the character
    char32_t code;
    bool valid;
};

constexpr char16_t kReplacement = 0xFFFD;

// The most bytes one character takes.
constexpr qsizetype kLongestCharacter = 4;

// An offset, a unit count or a limit that no file or text reaches.
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

// s[0] is a lead and s[1] a digit: lead, digit, lead, digit is one GB18030 character.
inline DecodedChar decodeGbkFourBytes(const uchar *s, qsizetype available, bool textEnd)
{
    if (available < 3 || (available < 4 && Gbk::isLead(s[2])))
        return {textEnd ? 1 : 0, kReplacement, false};
    if (!Gbk::isLead(s[2]) || !Gbk::isDigit(s[3]))
        return {1, kReplacement, false};
    const char32_t code = Gbk::fourByteChar(s);
    if (code == Gbk::kNoChar)
        return {1, kReplacement, false};
    return {4, code, true};
}

// s[0] is 0x80 or above. A lead followed by a trail is one pair, by a digit the start of a
// four-byte sequence where fourBytes; a byte that begins no whole character stands alone.
inline DecodedChar decodeGbkChar(const uchar *s, qsizetype available, bool textEnd,
                                 bool fourBytes = true)
{
    if (s[0] == 0x80)
        return {1, Gbk::euroChar(), true};
    if (!Gbk::isLead(s[0]))
        return {1, kReplacement, false};
    if (available < 2)
        return {textEnd ? 1 : 0, kReplacement, false};
    if (fourBytes && Gbk::isDigit(s[1]))
        return decodeGbkFourBytes(s, available, textEnd);
    if (!Gbk::isTrail(s[1]))
        return {1, kReplacement, false};
    return {2, Gbk::pairChar(s[0], s[1]), true};
}

// s[0] is 0x80 or above. A lead followed by a trail is one pair; any other byte stands alone.
inline DecodedChar decodeBig5Char(const uchar *s, qsizetype available, bool textEnd)
{
    if (!Big5::isLead(s[0]))
        return {1, kReplacement, false};
    if (available < 2)
        return {textEnd ? 1 : 0, kReplacement, false};
    if (!Big5::isTrail(s[1]))
        return {1, kReplacement, false};
    return {2, Big5::pairChar(s[0], s[1]), true};
}

// s[0] is 0x80 or above. A whole, shortest-form sequence of a scalar value, or U+FFFD for the
// first byte alone.
inline DecodedChar decodeUtf8Char(const uchar *s, qsizetype available, bool textEnd)
{
    const uchar lead = s[0];
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, kReplacement, false};
    }
    char32_t code = lead & (0x7F >> length);
    for (int index = 1; index < length; ++index) {
        if (index >= available)
            return {textEnd ? 1 : 0, kReplacement, false};
        const uchar next = s[index];
        if (next < low || next > high)
            return {1, kReplacement, false};
        code = (code << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {length, code, true};
}

// A unit of UTF-16, a lone surrogate giving U+FFFD, an odd last byte at the text's end too.
inline DecodedChar decodeUtf16Char(TextEncoding encoding, const uchar *s, qsizetype available,
                                   bool textEnd)
{
    if (available < 2)
        return {textEnd ? 1 : 0, kReplacement, false};
    const char16_t unit = unitAt(s, encoding);
    if (unit < 0xD800 || unit > 0xDFFF)
        return {2, unit, true};
    if (unit >= 0xDC00)
        return {2, kReplacement, false};
    if (available < 4)
        return {textEnd ? 2 : 0, kReplacement, false};
    const char16_t low = unitAt(s + 2, encoding);
    if (low < 0xDC00 || low > 0xDFFF)
        return {2, kReplacement, false};
    return {4, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00), true};
}

// The character at s, a NUL as code 0.
inline DecodedChar decodeChar(TextEncoding encoding, const uchar *s, qsizetype available,
                              bool textEnd)
{
    if (isUtf16(encoding))
        return decodeUtf16Char(encoding, s, available, textEnd);
    if (s[0] < 0x80)
        return {1, s[0], true};
    switch (encoding) {
    case TextEncoding::Utf8:
        return decodeUtf8Char(s, available, textEnd);
    case TextEncoding::Big5:
        return decodeBig5Char(s, available, textEnd);
    case TextEncoding::Cp936:
        return decodeGbkChar(s, available, textEnd, false);
    default:
        return decodeGbkChar(s, available, textEnd);
    }
}

struct DecodeStop
{
    qsizetype consumed; // bytes taken, ending between two characters
    bool ended;         // the text ended: at a NUL, or at the end of bytes that end the text
};

// Hands each unit of s[0, size) with its offset to emit, stopping between characters: after
// minBytes or maxUnits, before one running past size, or at the text's end (with its CR LF).
template <typename Emit>
DecodeStop decodeBytes(TextEncoding encoding, const uchar *s, qsizetype size, bool textEnd,
                       ScanState &state, qsizetype minBytes, qint64 maxUnits, Emit &&emit)
{
    const auto put = [&](char16_t unit) { emit(state.units++, unit); };
    const auto putLineEnd = [&] {
        put(u'\r');
        put(u'\n');
    };
    qsizetype index = 0;
    while (index < size) {
        if (index >= minBytes || state.units >= maxUnits)
            return {index, false};
        const DecodedChar decoded = decodeChar(encoding, s + index, size - index, textEnd);
        if (decoded.length == 0)
            return {index, false};
        if (decoded.code == 0) {
            textEnd = true;
            break;
        }
        if (decoded.code == '\r') {
            putLineEnd();
            state.tail = LineTail::Cr;
        } else if (decoded.code == '\n') {
            if (state.tail != LineTail::Cr)
                putLineEnd();
            state.tail = LineTail::Lf;
        } else {
            if (decoded.code > 0xFFFF) {
                put(char16_t(0xD7C0 + (decoded.code >> 10)));
                put(char16_t(0xDC00 | (decoded.code & 0x3FF)));
            } else {
                put(char16_t(decoded.code));
            }
            state.tail = LineTail::Other;
        }
        index += decoded.length;
    }
    if (!textEnd)
        return {index, false};
    if (state.units > 0 && state.tail == LineTail::Other) {
        putLineEnd();
        state.tail = LineTail::Lf;
    }
    return {index, true};
}

// Whether the text's bytes from its first one of 0x80 or above are UTF-8; a sequence cut by
// the end of these bytes counts as valid when cutByEdge.
bool isUtf8Window(const uchar *s, qsizetype size, bool cutByEdge);

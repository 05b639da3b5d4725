#pragma once

#include <QByteArray>
#include <QStringView>

// Code page 936 as Qt's ICU-backed "GBK" decoder reads it, taken once at first use, and the
// four-byte sequences that GB18030 adds.
namespace Gbk {

inline bool isLead(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

inline bool isTrail(uchar byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

// The second and fourth byte of a four-byte sequence.
inline bool isDigit(uchar byte)
{
    return byte >= 0x30 && byte <= 0x39;
}

// The character of a lead byte followed by a trail byte; U+FFFD where the code page has none.
char16_t pairChar(uchar lead, uchar trail);

constexpr char32_t kNoChar = 0xFFFFFFFF;

// The character of lead, digit, lead, digit at s; kNoChar where GB18030 has none.
char32_t fourByteChar(const uchar *s);

// The four-byte sequence of the character that text starts with (a surrogate pair for one
// beyond the BMP); empty where GB18030 has none.
QByteArray fourBytesOf(QStringView text);

// The single byte 0x80.
char16_t euroChar();

} // namespace Gbk

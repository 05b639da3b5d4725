#pragma once

#include <QtGlobal>

// Code page 936 as Qt's ICU-backed "GBK" decoder reads it, taken once at first use.
namespace Gbk {

inline bool isLead(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

inline bool isTrail(uchar byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

// The character of a lead byte followed by a trail byte; U+FFFD where the code page has none.
char16_t pairChar(uchar lead, uchar trail);

// The single byte 0x80.
char16_t euroChar();

} // namespace Gbk

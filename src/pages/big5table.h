#pragma once

#include <QtGlobal>

// Big5 as Qt's ICU-backed "Big5" decoder reads it, taken once at first use: a lead byte and a
// trail byte make a pair; no single byte of 0x80 or above is a character.
namespace Big5 {

inline bool isLead(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

inline bool isTrail(uchar byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

// The character of a lead byte followed by a trail byte; U+FFFD where the code page has none.
char16_t pairChar(uchar lead, uchar trail);

} // namespace Big5

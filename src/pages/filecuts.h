#pragma once

#include "pages/filechunks.h"
#include "pages/textdecoder.h"

#include <optional>

// How far from an edge a cut is looked for.
constexpr qsizetype kCutSearchBytes = 64 * 1024;

// Where a text may be cut into parts that are read on their own: at a byte below 0x30, which
// is a character of its own in the byte code pages (no pair, four-byte sequence or UTF-8
// sequence holds one); in UTF-16 at a unit that is no surrogate, at an even offset. A character
// starts at it and another right after it, whatever came before, so a part may start on either
// side of it, its line-end state read off the byte or unit before.
struct FileCut
{
    qint64 offset;   // of the byte below 0x30, or of the unit
    LineTail before; // what the byte or unit before it leaves
    LineTail after;  // what it leaves itself
    bool nul;        // the byte is a NUL: the text ends at it
};

// The first cut at or after edge (1 or more) and before end, looked for in the kCutSearchBytes
// from edge on; none when it lies farther.
std::optional<FileCut> findCut(const OpenFile &file, qint64 edge, qint64 end,
                               TextEncoding encoding);

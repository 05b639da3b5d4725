#pragma once

#include "pages/textdecoder.h"

#include <QList>

// Counts whole 64-byte blocks with vector masks, each block starting between two characters.
// A block that holds a NUL or anything the masks do not settle is left to decodeBytes.

constexpr qsizetype kBlockBytes = 64;

struct BlockRun
{
    enum class Stop : quint8
    {
        Short,     // fewer than kBlockBytes bytes are left
        Threshold, // the units passed the threshold within the last block
        Decline    // the block at `consumed` needs decodeBytes (or, undecided, a decision)
    };
    qsizetype consumed;   // bytes taken, ending between two characters
    qsizetype lastBlock;  // where the last block taken starts
    ScanState beforeLast; // the point at lastBlock
    Stop stop;
};

// Counts from `state` while whole blocks remain, stopping after the block in which the units
// pass threshold. An Undecided encoding counts ASCII blocks only.
using BlockCounter = BlockRun (*)(TextEncoding encoding, const uchar *s, qsizetype size,
                                  ScanState &state, qint64 threshold);

// The counters of this build that the processor runs, the fastest first.
const QList<BlockCounter> &blockCounters();

BlockRun countBlocks(TextEncoding encoding, const uchar *s, qsizetype size, ScanState &state,
                     qint64 threshold);

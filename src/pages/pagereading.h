#pragma once

#include "pages/blockcounter.h"
#include "pages/pageengine.h"

// Bytes asked of the file per read: small enough to stay in the cache while counted.
constexpr qsizetype kReadChunkBytes = 64 * 1024;

// What is not a regular file may never end (a pipe that a program keeps filling): no more of
// it is read than this.
constexpr qint64 kStreamBytes = 16 * 1024 * 1024;

// Below this many bytes a part costs more in starting its thread than it saves, and a text of
// less than two is read on one thread. Chosen on bench/bench_pagepipeline's pass by the number
// of parts, its columns taken in a rotating order: one part was as fast as any at 1 MB, and from
// 2 MB on two to four parts were faster by up to 1.6 times.
constexpr qint64 kMinPartBytes = 512 * 1024;

class BookIndexCache;

// How a page is read: tests and benchmarks reach every chunk edge, every counter and every
// way of cutting the file into parts counted side by side.
struct PassOptions
{
    qsizetype chunkBytes = kReadChunkBytes;
    BlockCounter counter = countBlocks;
    int maxParts = 0;        // 0 for one a processor core
    QList<qint64> partEdges; // byte offsets where parts are cut, in place of equal parts
    qint64 streamBytes = kStreamBytes;
    TextEncoding encoding = TextEncoding::Undecided; // the code page chosen for the book
    BookIndexCache *index = nullptr; // where what a full pass learns is kept and looked up
};

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage,
                  const PassOptions &options);

// One part, read in chunks of the given size by the given counter.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, qsizetype chunkBytes,
                  BlockCounter counter);

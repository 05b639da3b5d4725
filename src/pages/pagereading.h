#pragma once

#include "pages/blockcounter.h"
#include "pages/pageengine.h"

// Bytes asked of the file per read: small enough to stay in the cache while counted.
constexpr qsizetype kReadChunkBytes = 64 * 1024;

// loadPage with the read size and the block counter given, so that tests and benchmarks
// reach every chunk edge and every counter.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, qsizetype chunkBytes,
                  BlockCounter counter);

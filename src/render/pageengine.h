#pragma once

#include <QString>

// Exists and is not a directory.
bool namesExistingFile(const QString &path);

struct TextPage
{
    qint64 length;    // L, UTF-16 units of the normalised decoded text
    qint32 pageCount; // saturated to the 32-bit range
    QString text;     // the characters of the asked page, empty beyond the end
};

// Bytes asked of the file per read: small enough to stay in the cache while counted.
constexpr qsizetype kReadChunkBytes = 64 * 1024;

// Reads the whole file afresh and cuts page `page` (1-based; 0 and below give page 1) of
// wordsPerPage units; below 1 the whole text is one page. Decodes only the asked page, so its
// cost is one pass over the bytes. Throws AppError when the file cannot be opened or read.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage,
                  qsizetype chunkBytes = kReadChunkBytes);

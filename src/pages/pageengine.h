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

// Page `page` (0 and below give 1) of wordsPerPage units, below 1 the whole text, read afresh
// in one pass that decodes only that page. Throws AppError when the file cannot be read.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage);

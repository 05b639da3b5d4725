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

// The page size that a size below 1 stands for: one page of a whole large text is more than
// the view can lay out.
constexpr qint32 kFallbackWordsPerPage = 6000;

// Page `page` (0 and below give 1) of wordsPerPage units, read afresh in one pass (its parts
// counted side by side) that decodes only that page. Throws AppError when the file cannot be
// read. What is not a regular file is read without waiting, and only so far.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage);

#pragma once

#include "pages/textdecoder.h"

#include <QString>

struct TextPage
{
    qint64 length;    // L, UTF-16 units of the normalised decoded text
    qint32 pageCount; // saturated to the 32-bit range
    QString text;     // the characters of the asked page, empty beyond the end
};

// The page size that a size below 1 stands for, and the one a setting that cannot be read
// gives: one page of a whole large text is more than the view can lay out.
constexpr qint32 kFallbackWordsPerPage = 6000;

// Units per page as the display cuts them.
constexpr qint32 pageUnits(qint32 wordsPerPage)
{
    return wordsPerPage < 1 ? kFallbackWordsPerPage : wordsPerPage;
}

// The offset of the first unit of page `page` (0 and below give 1).
qint64 pageStart(qint32 page, qint32 wordsPerPage);

// The 1-based page holding the unit at offset, saturated to the 32-bit range. The page count
// is the page of the text's length: a text that fills its last page gets an empty one after it.
qint32 pageOf(qint64 offset, qint32 wordsPerPage);

// Page `page` (0 and below give 1) of wordsPerPage units, read afresh in one pass (its parts
// counted side by side) that decodes only that page, in the code page given or, Undecided, the
// one the file's first bytes settle. Throws AppError when the file cannot be read. What is not
// a regular file is read without waiting, and only so far.
TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage,
                  TextEncoding encoding = TextEncoding::Undecided);

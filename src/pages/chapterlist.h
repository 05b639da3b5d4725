#pragma once

#include "pages/chaptertable.h"
#include "pages/textdecoder.h"

#include <QString>

// The headings of the file in text order, in one pass over it, in the code page given or the
// one the engine picks. Throws AppError when the file cannot be read.
ChapterTable listChapterTable(const QString &path,
                              TextEncoding encoding = TextEncoding::Undecided);

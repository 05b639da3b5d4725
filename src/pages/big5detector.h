#pragma once

#include <QtGlobal>

// Whether the bytes, which the rule would read as GBK, are Big5 as a proven detector
// (uchardet) judges them: only its plain answer BIG5 counts.
bool detectsBig5(const uchar *s, qsizetype size);

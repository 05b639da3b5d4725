#pragma once

#include <QString>

// Leading blanks, one sign, then signed 32-bit decimal or, after "$", "x" or "0x", 32-bit hex
// in two's complement. Throws AppError("'<text>' is not a valid integer value") otherwise.
qint32 toWholeNumber(const QString &text);

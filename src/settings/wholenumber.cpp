/*
 * Parses in one pass from left to right: blanks, sign, base mark, then digits up to the end of the
 * text. The digits gather in 64 bits and are narrowed to 32 at the end, once the range is known to
 * fit.
 */
#include "settings/wholenumber.h"

#include "base/apperror.h"

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // Rejects hex letters in decimal text, as "a" gives 10, which is not below 10; an unknown
    // character stays -1.
    return value < base ? value : -1;
}

bool isHexMark(QChar c)
{
    return c == QLatin1Char('x') || c == QLatin1Char('X');
}

} // namespace

qint32 toWholeNumber(const QString &text)
{
    const auto invalid = [&text] {
        return AppError(QLatin1Char('\'') + text +
                        QStringLiteral("' is not a valid integer value"));
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < size && (text[i] == QLatin1Char('$') || isHexMark(text[i]))) {
        base = 16;
        ++i;
    } else if (i + 1 < size && text[i] == QLatin1Char('0') && isHexMark(text[i + 1])) {
        base = 16;
        i += 2;
    }
    // Nothing is left to read after an empty text, a lone sign or a bare "0x".
    if (i == size)
        throw invalid();

    // Decimal limits depend on the sign: "-2147483648" passes, "2147483648" does not.
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    quint64 value = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            throw invalid();
        value = value * quint64(base) + quint64(digit);
        // Testing after every digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > limit)
            throw invalid();
    }
    // Two's complement: a hexadecimal text names the bit pattern, and the sign negates it.
    const quint32 bits = quint32(value);
    // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1. Negating while unsigned also lets 0x80000000
    // through without signed overflow.
    return qint32(negative ? 0u - bits : bits);
}

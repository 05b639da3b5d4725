#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

// The conversion rule written plainly: the whole text has the one form, and its digits, leading
// zeros aside, are few enough to fit the range.
inline std::optional<qint32> modelWholeNumber(const QString &text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral(" *([+-]?)(?:(?:\\$|0?[xX])([0-9A-Fa-f]+)|([0-9]+))")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const bool hexadecimal = match.hasCaptured(2);
    QString digits = match.captured(hexadecimal ? 2 : 3);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.size() > (hexadecimal ? 8 : 10))
        return std::nullopt;
    const quint64 magnitude = digits.toULongLong(nullptr, hexadecimal ? 16 : 10);
    if (hexadecimal)
        return qint32(quint32(negative ? 0 - magnitude : magnitude));
    if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return std::nullopt;
    return qint32(negative ? -qint64(magnitude) : qint64(magnitude));
}

inline QString modelConversionError(const QString &text)
{
    return QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value");
}

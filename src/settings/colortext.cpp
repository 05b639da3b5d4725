/*
 * Converts between HTML colour text and QColor.
 */
#include "settings/colortext.h"

#include "settings/wholenumber.h"

QColor HtmlToColor(const QString &text)
{
    // "#1E2a3B" becomes "$3B2a1E": the lowest byte, 0x1E, is red, then 0x2A green and 0x3B blue.
    const QString joined = QLatin1Char('$') + text.mid(5, 2) + text.mid(3, 2) + text.mid(1, 2);
    const auto value = quint32(toWholeNumber(joined));
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString ColorToHtml(const QColor &color)
{
    return color.toRgb().name(QColor::HexRgb).toUpper();
}

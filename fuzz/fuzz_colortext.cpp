/*
 * Fuzzes the conversion between colours and their "#RRGGBB" text against a simple model. Each
 * input is first read as an arbitrary text, where the result or the error message has to match the
 * model's; if it is long enough, its bytes then also make a colour that is written, compared and
 * read back. The runs share no state.
 */
#include "base/apperror.h"
#include "fuzzcheck.h"
#include "settings/colortext.h"
#include "wholenumbermodel.h"

#include <cstddef>
#include <cstdint>

namespace {

// The characters at 1-based positions from and from + 1, fewer past the end.
QString piece(const QString &text, qsizetype from)
{
    QString result;
    for (qsizetype position = from; position < from + 2 && position <= text.size(); ++position)
        result += text[position - 1];
    return result;
}

void checkReading(const QString &text)
{
    // The pairs are joined in reverse, so "#112233" becomes "$332211" and red lands in the lowest
    // byte. The first character is never looked at, nor is anything after the seventh; a short
    // text just gives fewer digits, "#1" giving "$1".
    const QString joined = QLatin1Char('$') + piece(text, 6) + piece(text, 4) + piece(text, 2);
    const std::optional<qint32> number = modelWholeNumber(joined);
    try {
        const QColor color = HtmlToColor(text);
        if (!number)
            fuzzFailure(
                QStringLiteral("%1 was read, %2 is no number").arg(shown(text), shown(joined)));
        // Unsigned bits keep the shifts well defined for a negative number, and the masks drop
        // everything above the low 24 bits.
        const auto bits = quint32(*number);
        const QColor expected(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
        if (color != expected) {
            fuzzFailure(QStringLiteral("%1 gave %2, the rule says %3")
                            .arg(shown(text), color.name(), expected.name()));
        }
    } catch (const AppError &error) {
        if (number)
            fuzzFailure(
                QStringLiteral("%1 failed, %2 is a number").arg(shown(text), shown(joined)));
        if (error.message() != modelConversionError(joined))
            fuzzFailure(
                QStringLiteral("%1 failed with %2").arg(shown(text), shown(error.message())));
    }
}

// Every colour's text is "#RRGGBB" in capitals and reads back as the same colour.
void checkWriting(const QColor &color)
{
    // The colour may be HSV, and QColor's == tells HSV from RGB, so the read-back below compares
    // the three channels instead. Channels 1, 2 and 171 are expected as "#0102AB".
    const QColor rgb = color.toRgb();
    const QString expected = QStringLiteral("#%1%2%3")
                                 .arg(rgb.red(), 2, 16, QLatin1Char('0'))
                                 .arg(rgb.green(), 2, 16, QLatin1Char('0'))
                                 .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
                                 .toUpper();
    const QString text = ColorToHtml(color);
    if (text != expected)
        fuzzFailure(QStringLiteral("%1 written as %2").arg(expected, shown(text)));
    const QColor back = HtmlToColor(text);
    if (back.red() != rgb.red() || back.green() != rgb.green() || back.blue() != rgb.blue())
        fuzzFailure(QStringLiteral("%1 read back as %2").arg(text, back.name()));
}

} // namespace

// The first byte chooses how the rest becomes a text; its first three bytes are also a colour.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    // Bit 0 picks the text's encoding and bit 1 below picks the colour model, so a first byte of 3
    // means UTF-8 and HSV.
    checkReading(data[0] & 1 ? QString::fromUtf8(bytes, length)
                             : QString::fromLatin1(bytes, length));
    if (size >= 4) {
        const QColor color = data[0] & 2 ? QColor::fromHsv(data[1] % 360, data[2], data[3])
                                         : QColor(data[1], data[2], data[3]);
        checkWriting(color);
    }
    return 0;
}

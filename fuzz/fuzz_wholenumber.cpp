#include "base/apperror.h"
#include "fuzzcheck.h"
#include "settings/wholenumber.h"
#include "wholenumbermodel.h"

#include <cstddef>
#include <cstdint>

// The first byte chooses how the rest becomes a text: byte for byte, or decoded as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    const QString text =
        data[0] & 1 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);

    const std::optional<qint32> expected = modelWholeNumber(text);
    try {
        const qint32 value = toWholeNumber(text);
        if (!expected || *expected != value) {
            fuzzFailure(QStringLiteral("%1 gave %2, the rule says %3")
                            .arg(shown(text))
                            .arg(value)
                            .arg(expected ? QString::number(*expected) : QStringLiteral("error")));
        }
        // What the program writes for a number reads back as that number.
        if (toWholeNumber(QString::number(value)) != value)
            fuzzFailure(QStringLiteral("%1 does not read back").arg(value));
    } catch (const AppError &error) {
        if (expected) {
            fuzzFailure(
                QStringLiteral("%1 failed, the rule says %2").arg(shown(text)).arg(*expected));
        }
        if (error.message() != modelConversionError(text))
            fuzzFailure(
                QStringLiteral("%1 failed with %2").arg(shown(text), shown(error.message())));
    }
    return 0;
}

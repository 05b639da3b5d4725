#include "pages/filecuts.h"

namespace {

// Bytes read a step: a cut mostly comes within the first few.
constexpr qsizetype kCutReadBytes = 4096;

LineTail tailOf(char16_t unit)
{
    return unit == '\r' ? LineTail::Cr : unit == '\n' ? LineTail::Lf : LineTail::Other;
}

} // namespace

std::optional<FileCut> findCut(const OpenFile &file, qint64 edge, qint64 end, TextEncoding encoding)
{
    end = qMin(end, edge + kCutSearchBytes);
    const qsizetype unit = unitBytes(encoding);
    edge += edge % unit;
    QByteArray window(kCutReadBytes, Qt::Uninitialized);
    const uchar *bytes = reinterpret_cast<const uchar *>(window.constData());
    const auto at = [&](qsizetype index) -> char16_t {
        return unit == 2 ? unitAt(bytes + index, encoding) : bytes[index];
    };
    // Each read starts one unit early, for the unit before the first one looked at.
    for (qint64 from = edge - unit; from + unit < end;) {
        const qint64 got =
            file.read(window.data(), qMin<qint64>(window.size(), end - from), from) / unit * unit;
        for (qsizetype index = unit; index < got; index += unit) {
            const char16_t here = at(index);
            if (unit == 2 ? here < 0xD800 || here > 0xDFFF : here < 0x30)
                return FileCut{from + index, tailOf(at(index - unit)), tailOf(here), here == 0};
        }
        if (got < 2 * unit)
            break;
        from += got - unit;
    }
    return std::nullopt;
}

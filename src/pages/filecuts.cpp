#include "pages/filecuts.h"

namespace {

// Bytes read a step: a cut mostly comes within the first few.
constexpr qsizetype kCutReadBytes = 4096;

LineTail tailOf(char byte)
{
    return byte == '\r' ? LineTail::Cr : byte == '\n' ? LineTail::Lf : LineTail::Other;
}

} // namespace

std::optional<FileCut> findCut(const OpenFile &file, qint64 edge, qint64 end)
{
    end = qMin(end, edge + kCutSearchBytes);
    QByteArray window(kCutReadBytes, Qt::Uninitialized);
    // Each read starts one byte early, for the byte before the first one looked at.
    for (qint64 from = edge - 1; from + 1 < end;) {
        const qint64 got = file.read(window.data(), qMin<qint64>(window.size(), end - from), from);
        for (qsizetype index = 1; index < got; ++index) {
            if (uchar(window[index]) < 0x30)
                return FileCut{from + index, tailOf(window[index - 1]), tailOf(window[index]),
                               window[index] == '\0'};
        }
        if (got < 2)
            break;
        from += got - 1;
    }
    return std::nullopt;
}

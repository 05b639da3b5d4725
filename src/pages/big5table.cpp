#include "pages/big5table.h"

#include <QStringDecoder>
#include <QStringList>
#include <array>

namespace Big5 {
namespace {

constexpr int kTrails = 0xFF - 0x40;
constexpr int kLeads = 0xFF - 0x81;

using Table = std::array<char16_t, kLeads * kTrails>;

// One decoder call for all pairs, each before an LF, as the GBK table is built. The decoder
// drops a pair it cannot read, and may read a lead with an ASCII trail as that ASCII byte:
// only a single character of 0x80 or above counts.
Table buildTable()
{
    QByteArray bytes;
    bytes.reserve(kLeads * kTrails * 3);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            bytes.append(char(lead)).append(char(trail)).append('\n');
    }
    QStringDecoder decoder("Big5");
    const QStringList texts = QString(decoder.decode(bytes)).split(QLatin1Char('\n'));
    Table table;
    for (qsizetype index = 0; index < qsizetype(table.size()); ++index) {
        const QString text = texts.value(index);
        const bool read = text.size() == 1 && text.front().unicode() >= 0x80 &&
                          isTrail(uchar(0x40 + index % kTrails));
        table[size_t(index)] = read ? text.front().unicode() : char16_t(0xFFFD);
    }
    return table;
}

} // namespace

char16_t pairChar(uchar lead, uchar trail)
{
    static const Table table = buildTable();
    return table[size_t((lead - 0x81) * kTrails + (trail - 0x40))];
}

} // namespace Big5

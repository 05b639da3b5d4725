#include "pages/gbktable.h"

#include <QStringDecoder>
#include <QStringList>
#include <array>

namespace Gbk {
namespace {

constexpr int kTrails = 0xFF - 0x40;
constexpr int kLeads = 0xFF - 0x81;

struct Table
{
    std::array<char16_t, kLeads * kTrails> pairs;
    char16_t euro;
};

// One decoder call for all pairs: each pair stands before an LF, so a pair that the decoder
// cannot read stays apart from its neighbours.
Table buildTable()
{
    QByteArray bytes;
    bytes.reserve(kLeads * kTrails * 3 + 2);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            bytes.append(char(lead)).append(char(trail)).append('\n');
        }
    }
    bytes.append('\x80').append('\n');
    QStringDecoder decoder("GBK");
    const QStringList texts = QString(decoder.decode(bytes)).split(QLatin1Char('\n'));
    Table table;
    const auto charOf = [&](qsizetype index) -> char16_t {
        const QString &text = texts.value(index);
        return text.size() == 1 ? text.front().unicode() : char16_t(0xFFFD);
    };
    for (qsizetype index = 0; index < qsizetype(table.pairs.size()); ++index)
        table.pairs[index] = charOf(index);
    table.euro = charOf(qsizetype(table.pairs.size()));
    return table;
}

const Table &table()
{
    static const Table built = buildTable();
    return built;
}

} // namespace

char16_t pairChar(uchar lead, uchar trail)
{
    return table().pairs[(lead - 0x81) * kTrails + (trail - 0x40)];
}

char16_t euroChar()
{
    return table().euro;
}

} // namespace Gbk

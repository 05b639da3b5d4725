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

// Four-byte sequences count up linearly: the BMP ones from 0x81308130, the planes above it
// from 0x90308130, which is U+10000.
constexpr char32_t kBmpSequences = 39420;
constexpr char32_t kFirstPlaneIndex = 189000;

using FourByteTable = std::array<char16_t, kBmpSequences>;

FourByteTable buildFourByteTable()
{
    QByteArray bytes;
    bytes.reserve(kBmpSequences * 5);
    for (char32_t index = 0; index < kBmpSequences; ++index) {
        bytes.append(char(0x81 + index / 12600))
            .append(char(0x30 + index / 1260 % 10))
            .append(char(0x81 + index / 10 % 126))
            .append(char(0x30 + index % 10))
            .append('\n');
    }
    QStringDecoder decoder("GB18030");
    const QStringList texts = QString(decoder.decode(bytes)).split(QLatin1Char('\n'));
    FourByteTable built;
    for (qsizetype index = 0; index < qsizetype(built.size()); ++index) {
        const QString &text = texts.value(index);
        built[index] = text.size() == 1 ? text.front().unicode() : char16_t(0xFFFD);
    }
    return built;
}

} // namespace

char16_t pairChar(uchar lead, uchar trail)
{
    return table().pairs[(lead - 0x81) * kTrails + (trail - 0x40)];
}

char32_t fourByteChar(const uchar *s)
{
    const char32_t index =
        ((char32_t(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) * 10 + (s[3] - 0x30);
    if (index < kBmpSequences) {
        static const FourByteTable bmp = buildFourByteTable();
        const char16_t code = bmp[index];
        return code == 0xFFFD ? kNoChar : code;
    }
    if (index >= kFirstPlaneIndex && index - kFirstPlaneIndex <= 0xFFFFF)
        return 0x10000 + (index - kFirstPlaneIndex);
    return kNoChar;
}

char16_t euroChar()
{
    return table().euro;
}

} // namespace Gbk

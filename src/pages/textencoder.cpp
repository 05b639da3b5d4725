#include "pages/textencoder.h"

#include <QList>
#include <QString>

namespace {

// Each character's pair, the inverse of the decoder's table, built once.
const QList<quint16> &gbkPairs()
{
    static const QList<quint16> pairs = [] {
        QList<quint16> table(0x10000, 0);
        for (int lead = 0xFE; lead >= 0x81; --lead) {
            for (int trail = 0xFE; trail >= 0x40; --trail) {
                if (Gbk::isTrail(uchar(trail)))
                    table[Gbk::pairChar(uchar(lead), uchar(trail))] = quint16(lead << 8 | trail);
            }
        }
        table[kReplacement] = 0;
        return table;
    }();
    return pairs;
}

QByteArray encodeGbk(QStringView text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
        } else if (c.unicode() == Gbk::euroChar()) {
            bytes.append(char(0x80));
        } else if (const quint16 pair = gbkPairs()[c.unicode()]) {
            bytes.append(char(pair >> 8));
            bytes.append(char(pair & 0xFF));
        } else {
            return {};
        }
    }
    return bytes;
}

QByteArray encodeUtf16(QStringView text, TextEncoding encoding)
{
    QByteArray bytes;
    bytes.reserve(2 * text.size());
    const bool bigEndian = encoding == TextEncoding::Utf16Be;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray encodeBytes(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return encodeUtf16(text, encoding);
    case TextEncoding::Gbk:
    case TextEncoding::Undecided:
        break;
    }
    return encodeGbk(text);
}

} // namespace

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = encodeBytes(text, encoding);
    // A character the code page lacks, a lone surrogate or a NUL has no bytes that read back.
    QString back;
    ScanState state;
    decodeBytes(encoding, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), false,
                state, bytes.size(), kNoUnitLimit,
                [&](qint64, char16_t unit) { back.append(QChar(unit)); });
    return back == text ? bytes : QByteArray();
}

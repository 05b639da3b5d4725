#include "pages/textencoder.h"

#include <QList>
#include <QString>

namespace {

// Each character's pair in a double-byte code page, the inverse of the decoder's table: the
// lowest pair of a character that two pairs read wins, and U+FFFD has none.
QList<quint16> invertedPairs(char16_t (*pairChar)(uchar, uchar), bool (*isTrail)(uchar))
{
    QList<quint16> table(0x10000, 0);
    for (int lead = 0xFE; lead >= 0x81; --lead) {
        for (int trail = 0xFE; trail >= 0x40; --trail) {
            if (isTrail(uchar(trail)))
                table[pairChar(uchar(lead), uchar(trail))] = quint16(lead << 8 | trail);
        }
    }
    table[kReplacement] = 0;
    return table;
}

const QList<quint16> &gbkPairs()
{
    static const QList<quint16> pairs = invertedPairs(Gbk::pairChar, Gbk::isTrail);
    return pairs;
}

const QList<quint16> &big5Pairs()
{
    static const QList<quint16> pairs = invertedPairs(Big5::pairChar, Big5::isTrail);
    return pairs;
}

// ASCII as itself, other characters as pairs; in GBK also 0x80 and, with fourBytes, for what
// no pair holds the four-byte sequences of GB18030, those beyond the BMP included.
QByteArray encodePairs(QStringView text, const QList<quint16> &pairs, bool gbk, bool fourBytes)
{
    QByteArray bytes;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
        } else if (gbk && unit == Gbk::euroChar()) {
            bytes.append(char(0x80));
        } else if (const quint16 pair = pairs[unit]) {
            bytes.append(char(pair >> 8));
            bytes.append(char(pair & 0xFF));
        } else if (const QByteArray four =
                       fourBytes ? Gbk::fourBytesOf(text.sliced(index)) : QByteArray();
                   !four.isEmpty()) {
            bytes.append(four);
            index += QChar::isHighSurrogate(unit) ? 1 : 0; // only a whole pair has a sequence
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
    case TextEncoding::Big5:
        return encodePairs(text, big5Pairs(), false, false);
    case TextEncoding::Cp936:
        return encodePairs(text, gbkPairs(), true, false);
    case TextEncoding::Gbk:
    case TextEncoding::Undecided:
        break;
    }
    return encodePairs(text, gbkPairs(), true, true);
}

} // namespace

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = encodeBytes(text, encoding);
    // A character the code page lacks, a lone surrogate or a NUL has no bytes that read back.
    QString back;
    ScanState state;
    decodeBytes(encoding, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), false,
                state, bytes.size(), kNever,
                [&](qint64, char16_t unit) { back.append(QChar(unit)); });
    return back == text ? bytes : QByteArray();
}

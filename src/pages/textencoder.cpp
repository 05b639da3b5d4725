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

// A character with no pair is looked for as GB18030 stores it, in four bytes, as the reader
// reads those too.
QByteArray encodeGbk(QStringView text)
{
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++at]);
        uchar four[4];
        if (code < 0x80) {
            bytes.append(char(code));
        } else if (code == Gbk::euroChar()) {
            bytes.append(char(0x80));
        } else if (const quint16 pair = code < 0x10000 ? gbkPairs()[qsizetype(code)] : 0) {
            bytes.append(char(pair >> 8));
            bytes.append(char(pair & 0xFF));
        } else if (Gbk::fourBytesOf(code, four)) {
            bytes.append(reinterpret_cast<const char *>(four), 4);
        } else {
            return {};
        }
    }
    return bytes;
}

} // namespace

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = encoding == TextEncoding::Utf8 ? text.toUtf8() : encodeGbk(text);
    // A character the code page lacks, a lone surrogate or a NUL has no bytes that read back.
    QString back;
    ScanState state;
    decodeBytes(encoding, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), false,
                state, bytes.size(), kNoUnitLimit,
                [&](qint64, char16_t unit) { back.append(QChar(unit)); });
    return back == text ? bytes : QByteArray();
}

/*
 * Decodes a whole file in plain separate passes, as a yardstick for tests. referenceText looks for
 * a byte-order mark first; without one it normalises the text before the first NUL, tries UTF-8,
 * then Big5, and leaves the rest to GBK. The choice is made on a window of the untouched file
 * bytes, the decoding on the normalised ones. referencePage then cuts one page out of the finished
 * text. Answers from Qt's and glibc's converters are kept in static hashes without a lock, so
 * these functions are for one thread at a time.
 */
#include "referencetext.h"

#include "pages/big5detector.h"

#include <QHash>
#include <QStringDecoder>
#include <iconv.h>
#include <limits>

namespace {

// What Qt's own decoder for the codec makes of the bytes, each answer kept.
QString qtDecoded(const char *codec, const QByteArray &bytes)
{
    static QHash<QByteArray, QString> known;
    // The NUL parts codec name from bytes, so the answers of GBK and Big5 for the same pair get
    // different keys.
    const QByteArray key = codec + QByteArray(1, '\0') + bytes;
    auto found = known.constFind(key);
    if (found == known.constEnd()) {
        // A fresh decoder for each new key, so a cut sequence leaves no state behind for the next
        // one.
        QStringDecoder decoder(codec);
        found = known.insert(key, decoder.decode(bytes));
    }
    return *found;
}

QByteArray textBeforeNul(const QByteArray &file)
{
    const qsizetype nul = file.indexOf('\0');
    return nul < 0 ? file : file.left(nul);
}

// CR, LF and CR LF each become one CR LF, so LF CR makes two; text that is not empty also gets a
// final one. This can run before decoding because 0x0D and 0x0A are never trail bytes in UTF-8,
// GBK, GB18030 or Big5.
QByteArray normalised(const QByteArray &text)
{
    QByteArray result;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char byte = text[index];
        if (byte == '\r' || byte == '\n') {
            result += "\r\n";
            if (byte == '\r' && index + 1 < text.size() && text[index + 1] == '\n')
                ++index;
        } else {
            result += byte;
        }
    }
    if (!result.isEmpty() && !result.endsWith("\r\n"))
        result += "\r\n";
    return result;
}

// The length a lead byte promises, or 0 for a byte that starts no multi-byte sequence: ASCII,
// trail bytes, C0 and C1 (overlong forms only) and F5 upwards (beyond U+10FFFF).
int utf8Length(uchar lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Qt's plain UTF-8 decoding drops a mark that starts its bytes; inside a text EF BB BF is the
// character U+FEFF like any other.
QString decodedSequence(const QByteArray &sequence)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(sequence);
}

// A malformed sequence decodes to U+FFFD, which encodes as EF BF BD and so differs from the input;
// a real EF BF BD passes.
bool roundTrips(const QByteArray &sequence)
{
    return decodedSequence(sequence).toUtf8() == sequence;
}

// A cut sequence counts when some ending of it is valid; 0x80 or 0xBF always serves.
bool isUtf8Prefix(const QByteArray &prefix, int length)
{
    // Two fillers are needed because some leads narrow the second byte: after E0 only BF works, as
    // E0 80 80 is overlong, and after ED only 80, as ED BF BF is a surrogate.
    const qsizetype missing = length - prefix.size();
    return roundTrips(prefix + QByteArray(missing, '\x80')) ||
           roundTrips(prefix + QByteArray(missing, '\xBF'));
}

// A bad byte costs one U+FFFD and decoding goes on at the very next byte: E4 B8 41 gives two
// U+FFFD and then "A".
QString decodedUtf8(const QByteArray &bytes)
{
    QString text;
    for (qsizetype index = 0; index < bytes.size();) {
        const uchar byte = uchar(bytes[index]);
        const int length = utf8Length(byte);
        const QByteArray sequence = bytes.mid(index, length);
        if (byte < 0x80) {
            text += QChar(byte);
            ++index;
        } else if (length > 0 && sequence.size() == length && roundTrips(sequence)) {
            text += decodedSequence(sequence);
            index += length;
        } else {
            text += QChar(0xFFFD);
            ++index;
        }
    }
    return text;
}

bool isTrail(uchar byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

bool isLead(uchar byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// Digits lie below 0x40 and are no pair's trail, so testing for four bytes first takes nothing
// away from the pairs.
bool isDigit(uchar byte)
{
    return byte >= 0x30 && byte <= 0x39;
}

bool isFourByteSequence(const QByteArray &bytes, qsizetype index)
{
    return index + 3 < bytes.size() && isLead(uchar(bytes[index])) &&
           isDigit(uchar(bytes[index + 1])) && isLead(uchar(bytes[index + 2])) &&
           isDigit(uchar(bytes[index + 3]));
}

// Four-byte sequences come first. Where glibc has no character for one, its lead falls through to
// a lone U+FFFD, and decoding starts again at the digit behind it.
QString decodedGbk(const QByteArray &bytes)
{
    QString text;
    for (qsizetype index = 0; index < bytes.size();) {
        const uchar byte = uchar(bytes[index]);
        if (byte < 0x80) {
            text += QChar(byte);
            ++index;
        } else if (const QString four = isFourByteSequence(bytes, index)
                                            ? glibcGb18030(bytes.mid(index, 4))
                                            : QString();
                   !four.isEmpty()) {
            text += four;
            index += 4;
        } else if (byte == 0x80) {
            text += qtGbk(bytes.mid(index, 1));
            ++index;
        } else if (byte <= 0xFE && index + 1 < bytes.size() && isTrail(uchar(bytes[index + 1]))) {
            // Lead and trail fit, so both bytes are used up even when Qt has no single character
            // for them; a lead with an unfit trail uses up only itself.
            const QString pair = qtGbk(bytes.mid(index, 2));
            text += pair.size() == 1 ? pair : QString(QChar(0xFFFD));
            index += 2;
        } else {
            text += QChar(0xFFFD);
            ++index;
        }
    }
    return text;
}

// Units until the first NUL unit, lone surrogates and an odd last byte as U+FFFD, line ends
// normalised in units.
QString decodedUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString units;
    bool oddByte = bytes.size() % 2 == 1;
    for (qsizetype index = 0; index + 1 < bytes.size(); index += 2) {
        const uchar first = uchar(bytes[index]);
        const uchar second = uchar(bytes[index + 1]);
        const char16_t unit =
            bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        if (unit == 0) {
            // The text ends here, so an odd byte at the end of the file is no longer part of it.
            oddByte = false;
            break;
        }
        units += QChar(unit);
    }
    // Line ends are handled only now, on whole units: U+010A contains a 0x0A byte that is no line
    // end.
    QString text;
    for (qsizetype index = 0; index < units.size(); ++index) {
        const QChar unit = units[index];
        if (unit == u'\r' || unit == u'\n') {
            text += u"\r\n";
            if (unit == u'\r' && index + 1 < units.size() && units[index + 1] == u'\n')
                ++index;
        } else if (unit.isHighSurrogate() && index + 1 < units.size() &&
                   units[index + 1].isLowSurrogate()) {
            text += unit;
            text += units[++index];
        } else {
            text += unit.isSurrogate() ? QChar(0xFFFD) : unit;
        }
    }
    // Added before the closing line end, so that the U+FFFD belongs to the last line.
    if (oddByte)
        text += QChar(0xFFFD);
    if (!text.isEmpty() && !text.endsWith(u"\r\n"))
        text += u"\r\n";
    return text;
}

} // namespace

QString glibcGb18030(const QByteArray &sequence)
{
    static QHash<QByteArray, QString> known;
    if (const auto found = known.constFind(sequence); found != known.constEnd())
        return *found;
    // Naming the byte order keeps iconv from writing a mark first; the units are then read as they
    // lie, which needs a little-endian host.
    iconv_t converter = iconv_open("UTF-16LE", "GB18030");
    if (converter == iconv_t(-1))
        qFatal("glibc has no GB18030 converter");
    QByteArray in = sequence;
    char16_t out[4];
    char *input = in.data();
    size_t inputLeft = size_t(in.size());
    char *output = reinterpret_cast<char *>(out);
    size_t outputLeft = sizeof(out);
    const size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    const qsizetype units = qsizetype(sizeof(out) - outputLeft) / 2;
    // A sequence counts only if it was read to its end and gave something. Failures are kept as
    // well, as empty texts.
    const bool converted = result != size_t(-1) && inputLeft == 0 && units > 0;
    return *known.insert(sequence, converted ? QString(reinterpret_cast<const QChar *>(out), units)
                                             : QString());
}

QString qtGbk(const QByteArray &bytes)
{
    return qtDecoded("GBK", bytes);
}

namespace {

constexpr qsizetype kWindowSize = 64 * 1024;

// The bytes from the first one of 0x80 or above that settle the code page.
QByteArray decisionWindow(const QByteArray &file)
{
    const QByteArray text = textBeforeNul(file);
    qsizetype first = 0;
    while (first < text.size() && uchar(text[first]) < 0x80)
        ++first;
    // Empty for pure ASCII. Both referenceReads functions then say no and the text goes to the GBK
    // loop, which passes ASCII through unchanged. The far end may cut a character in two.
    return text.mid(first, kWindowSize);
}

// Narrower than the GBK trail: 0x80 to 0xA0 are missing, so a lead before one of them stands
// alone.
bool isBig5Trail(uchar byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
}

QString decodedBig5(const QByteArray &bytes)
{
    QString text;
    for (qsizetype index = 0; index < bytes.size();) {
        const uchar byte = uchar(bytes[index]);
        if (byte < 0x80) {
            text += QChar(byte);
            ++index;
        } else if (isLead(byte) && index + 1 < bytes.size() &&
                   isBig5Trail(uchar(bytes[index + 1]))) {
            // As for GBK, a pair without a character takes both bytes for one U+FFFD; here an
            // ASCII answer is refused too.
            const QString pair = qtBig5(bytes.mid(index, 2));
            text +=
                pair.size() == 1 && pair.front().unicode() >= 0x80 ? pair : QString(QChar(0xFFFD));
            index += 2;
        } else {
            text += QChar(0xFFFD);
            ++index;
        }
    }
    return text;
}

} // namespace

QString qtBig5(const QByteArray &bytes)
{
    return qtDecoded("Big5", bytes);
}

// Asks about UTF-8 itself, so it can be called alone. It knows nothing of byte-order marks, which
// referenceText deals with beforehand.
bool referenceReadsBig5(const QByteArray &file)
{
    const QByteArray window = decisionWindow(file);
    return !window.isEmpty() && !referenceReadsUtf8(file) &&
           detectsBig5(reinterpret_cast<const uchar *>(window.constData()), window.size());
}

bool referenceReadsUtf8(const QByteArray &file)
{
    const QByteArray window = decisionWindow(file);
    if (window.isEmpty())
        return false;
    const qsizetype windowSize = kWindowSize;
    for (qsizetype index = 0; index < window.size();) {
        const uchar byte = uchar(window[index]);
        const int length = utf8Length(byte);
        if (byte < 0x80) {
            ++index;
            continue;
        }
        if (length == 0)
            return false;
        const QByteArray sequence = window.mid(index, length);
        // Only a window of full size may have cut the character itself. In a shorter one the text
        // ends in mid-character, so a lone C3 at the end means no UTF-8.
        if (sequence.size() < length)
            return window.size() == windowSize && isUtf8Prefix(sequence, length);
        if (!roundTrips(sequence))
            return false;
        index += length;
    }
    // The window starts with a byte of 0x80 or above, so at least one multi-byte character was
    // checked.
    return true;
}

QString referenceText(const QByteArray &file)
{
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF"))
        return decodedUtf16(file.sliced(2), file.startsWith("\xFE"));
    // The mark settles the encoding without a window; bytes that are no UTF-8 turn into U+FFFD.
    if (file.startsWith("\xEF\xBB\xBF"))
        return decodedUtf8(normalised(textBeforeNul(file.sliced(3))));
    const QByteArray bytes = normalised(textBeforeNul(file));
    // Given the file, not the normalised bytes: a lone LF grows to two bytes there and would shift
    // the window's end.
    if (referenceReadsUtf8(file))
        return decodedUtf8(bytes);
    return referenceReadsBig5(file) ? decodedBig5(bytes) : decodedGbk(bytes);
}

ReferencePage referencePage(const QString &text, qint32 page, qint32 wordsPerPage)
{
    const qint64 length = text.size();
    const qint64 words = wordsPerPage < 1 ? 6000 : wordsPerPage;
    // A length that is an exact multiple gets an empty last page: 12000 units at 6000 make 3
    // pages, and page 3 starts at 12000, the end. Cuts fall between any two units, even inside a
    // CR LF.
    const qint64 pages = length / words + 1;
    // Widened before multiplying, so a huge page number cannot overflow and just lies past the
    // end.
    const qint64 start = page <= 1 ? 0 : (qint64(page) - 1) * words;
    return {length, qint32(qMin<qint64>(pages, std::numeric_limits<qint32>::max())),
            start >= length ? QString() : text.mid(start, words)};
}

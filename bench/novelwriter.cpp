/*
 * Builds large Chinese text files for the benchmarks and names them. A novel starts as a pool of
 * encoded paragraphs, from which random picks are joined into blocks of about 1 MiB and written
 * until the byte count is met; the chapter book repeats one fixed chapter under rising numbers
 * instead. Both writers report file errors as std::runtime_error. All draws for a novel come from
 * one seeded generator, so adding, dropping or moving a draw changes everything after it.
 */
#include "novelwriter.h"

#include "pages/scriptconversion.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <stdexcept>

namespace {

const QString kCharacters = QStringLiteral(
    "的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出而要于就下得可你年生自会那后能对着"
    "事其里所去行过家十用发天如然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定"
    "见"
    "只主没公从山水风云月花草木江河城门马刀剑客剑气少年长老师父弟兄姐妹夜色灯火雨雪寒冷春秋南北东"
    "西");
const QString kPunctuation = QStringLiteral("，。！？；：“”、…");
const char *const kAscii[] = {" Li Xiaoyao ", " 2024 ", " OK ", " Chapter ", " 3.14 ", " & <b> "};
constexpr int kParagraphsPerChapter = 40;
// Repeated entries are weights: on average three draws in six give CR LF, two LF and one a lone
// CR. The draw uses a literal 6, so it has to change with this array.
const char *const kLineEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\n", "\r"};

QString paragraph(QRandomGenerator &random)
{
    QString text = QStringLiteral("　　");
    const int length = int(random.bounded(40, 400));
    // The drawn length is 40 to 399 with the indent counted, but an ASCII piece begun just below
    // it can overrun it by up to 11 characters.
    while (text.size() < length) {
        const quint32 pick = random.bounded(100);
        if (pick < 85)
            text += kCharacters[random.bounded(int(kCharacters.size()))];
        else if (pick < 97)
            text += kPunctuation[random.bounded(int(kPunctuation.size()))];
        else
            text += QLatin1String(kAscii[random.bounded(6)]);
    }
    return text;
}

} // namespace

const char *codecName(NovelEncoding encoding)
{
    switch (encoding) {
    case NovelEncoding::Gbk:
        break;
    case NovelEncoding::Utf8:
        return "UTF-8";
    case NovelEncoding::Utf16Le:
        return "UTF-16LE";
    case NovelEncoding::Big5:
        return "BIG5";
    }
    return "GBK";
}

void writeNovel(const QString &path, NovelEncoding encoding, qint64 bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringEncoder encoder(codecName(encoding));
    const auto encoded = [&](const QString &text) {
        return QByteArray(encoder.encode(encoding == NovelEncoding::Big5
                                             ? convertScript(text, ScriptConversion::ToTraditional)
                                             : text));
    };
    // A few thousand distinct paragraphs, drawn again and again, keep writing fast.
    QList<QByteArray> paragraphs;
    for (int index = 0; index < 4000; ++index) {
        const QString text = paragraph(random);
        paragraphs.append(encoded(text + QLatin1String(kLineEnds[random.bounded(6)])));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(qPrintable(file.errorString()));
    // The encoder adds no byte-order mark by default, so it goes in here and counts towards the
    // size.
    QByteArray block = encoding == NovelEncoding::Utf16Le ? QByteArray("\xFF\xFE") : QByteArray();
    int drawn = 0;
    int chapter = 0;
    for (qint64 written = 0; written < bytes;) {
        while (block.size() < 1 << 20) {
            // A heading line every few dozen paragraphs, as in a web novel's chapters.
            if (drawn++ % kParagraphsPerChapter == 0) {
                // mid(2, 8) skips the paragraph's two indent characters.
                block += encoded(QStringLiteral("第%1章 %2\r\n")
                                     .arg(++chapter)
                                     .arg(paragraph(random).mid(2, 8)));
            }
            block += paragraphs[random.bounded(int(paragraphs.size()))];
        }
        // Cuts the last block so that the file has exactly the size asked for, even if that splits
        // a character; the generator compares that size to decide whether to keep a novel. 50 MB
        // takes 48 blocks.
        block.truncate(qsizetype(qMin<qint64>(block.size(), bytes - written)));
        if (file.write(block) != block.size())
            throw std::runtime_error(qPrintable(file.errorString()));
        written += block.size();
        block.clear();
    }
}

void writeChapterBook(const QString &path, qint32 chapters)
{
    QStringEncoder encoder("GBK");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(qPrintable(file.errorString()));
    QByteArray block;
    for (qint32 chapter = 1; chapter <= chapters; ++chapter) {
        block += encoder.encode(
            QStringLiteral("第%1章 风起云涌\r\n　　他走进山谷，天色已晚。\r\n").arg(chapter));
        // The last chapter flushes whatever is left below 1 MiB.
        if (block.size() >= 1 << 20 || chapter == chapters) {
            if (file.write(block) != block.size())
                throw std::runtime_error(qPrintable(file.errorString()));
            block.clear();
        }
    }
}

QString novelFileName(NovelEncoding encoding, qint64 megabytes)
{
    // UTF-16LE and 50 give novel-utf16le-50MB-chapters.txt.
    return QStringLiteral("novel-%1-%2MB-chapters.txt")
        .arg(QString::fromLatin1(codecName(encoding)).toLower().remove(u'-'))
        .arg(megabytes);
}

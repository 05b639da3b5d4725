/*
 * Compares the engine's GBK and GB18030 decoding with other converters: pairs against Qt's GBK
 * decoder, four-byte sequences against glibc, and a long random text, read as one page, against Qt
 * again. The random generators have fixed seeds, so a failure comes back with the same input on
 * the next run.
 */
#include "pages/gbktable.h"
#include "pages/pageengine.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

class TestGbkTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byte0x80IsTheEuroSign() { QCOMPARE(Gbk::euroChar(), char16_t(0x20AC)); }

    void everyPairReadsAsQtReadsItAlone()
    {
        QStringDecoder decoder("GBK");
        QVERIFY(decoder.isValid());
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (!Gbk::isTrail(uchar(trail)))
                    continue;
                // State left by a rejected pair would otherwise carry over into the next one.
                decoder.resetState();
                const QString alone = decoder.decode(QByteArray(1, char(lead)) + char(trail));
                // Anything but exactly one UTF-16 unit counts as no character, for which pairChar
                // has to give 0xFFFD.
                const char16_t expected = alone.size() == 1 ? alone.front().unicode() : 0xFFFD;
                QVERIFY2(Gbk::pairChar(uchar(lead), uchar(trail)) == expected,
                         qPrintable(QStringLiteral("%1 %2").arg(lead, 0, 16).arg(trail, 0, 16)));
            }
        }
    }

    // Every four-byte sequence of the BMP and a sample of the planes above it, against glibc's
    // converter; what it cannot convert has no character here either.
    void fourByteSequencesReadAsGlibcReadsThem()
    {
        QRandomGenerator random(18030);
        QList<int> indices;
        // Index 39419 is 84 31 A4 39, the last sequence of the BMP. The 200 after it check that
        // the table ends there, from 84 31 A5 30 on.
        for (int index = 0; index < 39420 + 200; ++index)
            indices.append(index);
        for (int sample = 0; sample < 5000; ++sample)
            indices.append(189000 - 100 + int(random.bounded(0x100000 + 200)));
        // U+10000 and U+10FFFF stand at the first two indices, which the random draws could miss.
        // The third is FE 39 FE 39, the last sequence of all, which lies beyond their range.
        indices << 189000 << 189000 + 0xFFFFF << 1587599;
        for (const int index : indices) {
            const uchar bytes[] = {uchar(0x81 + index / 12600), uchar(0x30 + index / 1260 % 10),
                                   uchar(0x81 + index / 10 % 126), uchar(0x30 + index % 10)};
            const QString expected =
                glibcGb18030(QByteArray(reinterpret_cast<const char *>(bytes), 4));
            const char32_t code = Gbk::fourByteChar(bytes);
            const QString actual =
                code == Gbk::kNoChar ? QString() : QStringView(QChar::fromUcs4(code)).toString();
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("index %1").arg(index)));
        }
    }

    void validTextReadsAsQtReadsIt()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QRandomGenerator random(936);
        // "你" first: not UTF-8, so the window settles on GBK.
        QByteArray bytes("\xC4\xE3");
        while (bytes.size() < 200000) {
            switch (random.bounded(8)) {
            case 0:
                bytes += "\r\n";
                break;
            case 1:
                bytes += char(random.bounded(0x20, 0x7F));
                break;
            case 2:
                bytes += '\x80';
                break;
            default:
                // Drawn from 0x40 to 0xFD; 0x7F is no trail byte and is replaced by 0x80 below.
                const int trail = int(random.bounded(0x40, 0xFE));
                bytes += char(random.bounded(0x81, 0xFF));
                bytes += char(trail == 0x7F ? 0x80 : trail);
            }
        }
        bytes += "\r\n";
        const QString path = dir.filePath(QStringLiteral("gbk.txt"));
        QVERIFY(writeBytes(path, bytes));
        QStringDecoder decoder("GBK");
        const QString expected = decoder.decode(bytes);
        // Shows that Qt took the whole text as valid, so the two sides do not merely agree on
        // replacement characters.
        QVERIFY(!decoder.hasError());
        // The largest page size puts the whole text on page 1, so one comparison covers it.
        QCOMPARE(loadPage(path, 1, std::numeric_limits<qint32>::max()).text, expected);
    }
};

QTEST_GUILESS_MAIN(TestGbkTable)
#include "tst_gbktable.moc"

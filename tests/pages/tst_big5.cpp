#include "pages/big5table.h"
#include "pages/pageengine.h"
#include "pages/scriptconversion.h"
#include "pages/textbytes.h"
#include "testfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <iconv.h>

using namespace Qt::StringLiterals;

namespace {

// The bytes of text in glibc's converter for that code page; empty when some character has
// none there, or when the text is ASCII alone and settles nothing.
QByteArray iconvBytes(const QString &text, const char *codePage)
{
    iconv_t converter = iconv_open(codePage, "UTF-8");
    if (converter == iconv_t(-1))
        qFatal("glibc has no %s converter", codePage);
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 8, Qt::Uninitialized);
    char *input = in.data();
    size_t inputLeft = size_t(in.size());
    char *output = out.data();
    size_t outputLeft = size_t(out.size());
    const size_t result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    out.truncate(out.size() - qsizetype(outputLeft));
    const bool ascii =
        std::all_of(out.cbegin(), out.cend(), [](char c) { return uchar(c) < 0x80; });
    return result == size_t(-1) || ascii ? QByteArray() : out;
}

// The texts of the fortunes-zh package (poems and sayings), else a few of the same kind.
QStringList chineseTexts()
{
    QStringList texts;
    for (const char *name : {"chinese", "song100", "tang300"}) {
        QFile file(QStringLiteral("/usr/share/games/fortunes/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        static const QRegularExpression colours(u"\x1b\\[[0-9;]*m"_s);
        const QString all = QString::fromUtf8(file.readAll()).remove(colours);
        for (const QString &text : all.split(u"\n%\n"_s, Qt::SkipEmptyParts))
            texts.append(text);
    }
    if (texts.isEmpty()) {
        texts = {u"床前明月光，疑是地上霜。\n举头望明月，低头思故乡。"_s,
                 u"白日依山尽，黄河入海流。欲穷千里目，更上一层楼。"_s,
                 u"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。"_s,
                 u"红豆生南国，春来发几枝。愿君多采撷，此物最相思。"_s,
                 u"千山鸟飞绝，万径人踪灭。孤舟蓑笠翁，独钓寒江雪。"_s};
    }
    return texts;
}

} // namespace

// Big5: its table, its decoding, and the detector that alone may read a text as Big5.
class TestBig5 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    // Every pair as Qt's own Big5 decoder reads it alone: one character of 0x80 or above, or
    // none (U+FFFD).
    void tableAgreesWithQtsDecoder()
    {
        int read = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (!Big5::isTrail(uchar(trail)))
                    continue;
                QStringDecoder decoder("Big5");
                const QString text =
                    decoder.decode(QByteArray().append(char(lead)).append(char(trail)));
                const char16_t expected = text.size() == 1 && text.front().unicode() >= 0x80
                                              ? text.front().unicode()
                                              : char16_t(0xFFFD);
                QCOMPARE(Big5::pairChar(uchar(lead), uchar(trail)), expected);
                read += expected != 0xFFFD;
            }
        }
        // The common characters and symbols at the least.
        QVERIFY(read > 13000);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        const QString fffd(QChar(0xFFFD));
        QTest::newRow("pairs") << QByteArray("\xA4\xA4\xA4\xE5") << u"中文\r\n"_s;
        QTest::newRow("a pair with an ASCII trail") << QByteArray("\xA4\x40") << u"一\r\n"_s;
        QTest::newRow("a lead before a line end stands alone")
            << QByteArray("\xA4\n\xA4\xA4") << fffd + u"\r\n中\r\n"_s;
        QTest::newRow("0x80 and 0xFF stand alone") << QByteArray("\x80\xFF"
                                                                 "a")
                                                   << fffd + fffd + "a\r\n";
        QTest::newRow("a lead before DEL stands alone")
            << QByteArray("\xA4\x7F\xA4\xA4") << fffd + u"\x7F中\r\n"_s;
        QTest::newRow("a lead before a byte 81 to A0 stands alone, which begins a pair")
            << QByteArray("\xA4\x85\xA4\xA4")
            << fffd + QChar(Big5::pairChar(0x85, 0xA4)) + fffd + "\r\n";
        QTest::newRow("a lone lead at the end")
            << QByteArray("\xA4\xA4\xA4") << u"中"_s + fffd + "\r\n";
    }

    // Big5 chosen by hand, at every chunk size.
    void decoding()
    {
        QFETCH(QByteArray, file);
        const QString path = m_files.with(file);
        QTEST(loadPage(path, 1, 6000, TextEncoding::Big5).text, "text");
    }

    // No GBK or GB18030 text is ever read as Big5: each poem and saying of the corpus alone,
    // the shortest texts being the ones a detector misjudges most.
    void gbkTextsNeverReadAsBig5()
    {
        int checked = 0;
        for (const QString &text : chineseTexts()) {
            QByteArray bytes = iconvBytes(text, "GBK");
            if (bytes.isEmpty())
                bytes = iconvBytes(text, "GB18030");
            if (bytes.isEmpty())
                continue;
            const TextBytes read(m_files.with(bytes));
            QVERIFY2(read.encoding() == TextEncoding::Gbk, qPrintable(text));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    // The same texts in traditional characters and Big5: most short ones and all whole
    // collections are found.
    void big5TextsFound()
    {
        const QStringList texts = chineseTexts();
        int found = 0;
        int checked = 0;
        QString whole;
        for (const QString &text : texts) {
            const QString traditional = convertScript(text, ScriptConversion::ToTraditional);
            whole += traditional + u"\n"_s;
            const QByteArray bytes = iconvBytes(traditional, "BIG5");
            if (bytes.isEmpty())
                continue;
            ++checked;
            found += TextBytes(m_files.with(bytes)).encoding() == TextEncoding::Big5;
        }
        QVERIFY(checked > 0);
        QVERIFY2(found * 10 >= checked * 9, qPrintable(u"%1 of %2"_s.arg(found).arg(checked)));
        QByteArray collection;
        for (const QString &line : whole.split(u'\n'))
            collection += iconvBytes(line, "BIG5") + "\n";
        const QString path = m_files.with(collection);
        QCOMPARE(TextBytes(path).encoding(), TextEncoding::Big5);
        QString decoded = QStringDecoder("Big5").decode(collection);
        QCOMPARE(loadPage(path, 1, 20).text, decoded.replace(u"\n"_s, u"\r\n"_s).left(20));
    }

private:
    TextFiles m_files;
};

QTEST_GUILESS_MAIN(TestBig5)
#include "tst_big5.moc"

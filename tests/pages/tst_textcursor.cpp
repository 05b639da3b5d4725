#include "pages/textcursor.h"
#include "referencetext.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

// A cursor stepped through a text by any stride counts what the plain decoder makes of it:
// the pairs and sequences it takes inline, eight or four at a time, start and end where the
// characters do.

namespace {

const QString Poem = u"床前明月光，疑是地上霜。舉頭望明月，低頭思故鄉。白日依山盡，黃河入海流。"
                     u"欲窮千里目，更上一層樓。春眠不覺曉，處處聞啼鳥。夜來風雨聲，花落知多少。\r\n"_s;

// Runs of the poem of random lengths with an oddity after each.
QByteArray withOddities(const QByteArray &poem, qsizetype pairBytes,
                        const QList<QByteArray> &oddities)
{
    QRandomGenerator random(29);
    QByteArray text = poem.repeated(8);
    while (text.size() < 40000) {
        text += poem.left(pairBytes * random.bounded(int(poem.size() / pairBytes)));
        text += oddities[random.bounded(int(oddities.size()))];
    }
    return text;
}

} // namespace

class TestTextCursor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steppedCursorsCountAsTheDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        const QByteArray big5 = QStringEncoder("Big5").encode(Poem);
        QTest::newRow("Big5 with lone leads, bytes that begin no pair and ASCII trails")
            << withOddities(big5, 2,
                            {"\xA4", "\x80", "\xFF", "\r", "\n", "\xA4\x40", "\xA4\x7E",
                             "\x85\xA4", "\xA4\x85", "a", "\xA4\n", "\xC6\xA1"})
            << TextEncoding::Big5;
        const QByteArray gbk = QStringEncoder("GBK").encode(Poem);
        QTest::newRow("GBK with lone leads, 0x80, 0xFF and letter trails")
            << withOddities(gbk, 2, {"\xC4", "\x80", "\xFF", "\r", "\n", "\x81\x41", "z", "\xD6\n"})
            << TextEncoding::Gbk;
        const QByteArray utf8 = Poem.toUtf8();
        // Valid throughout, as the code page is settled on it.
        QTest::newRow("UTF-8 with two- and four-byte sequences among the three-byte ones")
            << withOddities(utf8, 3, {"\r", "b", "\xF0\x9F\x98\x80", "\xC3\xA9", "\n", "\r\n"})
            << TextEncoding::Utf8;
    }
    void steppedCursorsCountAsTheDecoder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        const QString expected = referenceText(bytes);
        const TextView view(reinterpret_cast<const uchar *>(bytes.constData()), 0, bytes.size(),
                            encoding, true);
        for (const qsizetype stride : {1, 3, 8, 15, 16, 17, 64, 1000}) {
            TextCursor cursor;
            while (cursor.pos < view.end()) {
                const qsizetype before = cursor.pos;
                advance(view, cursor, cursor.pos + stride, kNever);
                QVERIFY(cursor.pos > before);
                // What follows the cursor decodes to the rest of the text.
                if (cursor.pos % 97 < qsizetype(stride)) {
                    TextCursor rest = cursor;
                    const QString tail = decodeFrom(view, rest, view.end(), kNever);
                    QVERIFY2(tail == expected.sliced(qMin(cursor.state.units, expected.size())),
                             qPrintable(u"stride %1 at byte %2"_s.arg(stride).arg(cursor.pos)));
                }
            }
            QCOMPARE(cursor.state.units, expected.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestTextCursor)
#include "tst_textcursor.moc"

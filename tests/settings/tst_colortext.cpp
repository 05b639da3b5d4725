/*
 * Checks the conversion between colours and HTML colour text in both directions. Reading goes by
 * position: the first character is skipped, then up to three pairs give red, green and blue, and
 * short text leaves the later channels at 0. Writing gives a hash and six upper-case digits. The
 * failing cases fix the exact error text, and a round trip ties the two functions together.
 */
#include "settings/colortext.h"
#include "support/errortext.h"

#include <QTest>

class TestColorText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void htmlToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("black") << QStringLiteral("#000000") << QColor(0, 0, 0);
        QTest::newRow("pairs are red, green, blue")
            << QStringLiteral("#123456") << QColor(0x12, 0x34, 0x56);
        QTest::newRow("lower-case default background")
            << QStringLiteral("#e5eaef") << QColor(0xE5, 0xEA, 0xEF);
        QTest::newRow("upper-case digits") << QStringLiteral("#E5EAEF") << QColor(0xE5, 0xEA, 0xEF);
        // Seven characters are read as one to skip and six digits, so the Z does no harm where the
        // hash should be.
        QTest::newRow("first character is never looked at")
            << QStringLiteral("Z102030") << QColor(0x10, 0x20, 0x30);
        QTest::newRow("characters after the seventh are ignored")
            << QStringLiteral("#102030zz") << QColor(0x10, 0x20, 0x30);
        // After the hash, "ab" is red and the lone "c" is green, read as 0x0C and not doubled to
        // 0xCC. Nothing is left for blue.
        QTest::newRow("three digits: green from one digit, no blue")
            << QStringLiteral("#abc") << QColor(0xAB, 0x0C, 0x00);
        QTest::newRow("two characters give red from one digit")
            << QStringLiteral("#a") << QColor(0x0A, 0, 0);
        QTest::newRow("five digits") << QStringLiteral("#12345") << QColor(0x12, 0x34, 0x05);
        // The "r" is skipped and "ed" is a valid pair, so red becomes 0xED and no error is raised.
        QTest::newRow("a word of hexadecimal letters is read as digits")
            << QStringLiteral("red") << QColor(0xED, 0, 0);
    }
    void htmlToColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(HtmlToColor(text), color);
    }

    // The error shows the pairs behind a dollar in the order blue, green, red. "#ghijkl" gives
    // "$klijgh"; "black" loses its "b" and leaves "la" and "ck", so it gives "$ckla".
    void htmlToColorFailure_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty text leaves the dollar alone") << QString() << QStringLiteral("$");
        QTest::newRow("one character leaves the dollar alone")
            << QStringLiteral("#") << QStringLiteral("$");
        QTest::newRow("six letters that are not digits")
            << QStringLiteral("#ghijkl") << QStringLiteral("$klijgh");
        QTest::newRow("a colour name instead of digits")
            << QStringLiteral("black") << QStringLiteral("$ckla");
        // The pairs are "12", " 4" and "56", so the blank ends up in the middle of the joined
        // text.
        QTest::newRow("a blank among the digits")
            << QStringLiteral("#12 456") << QStringLiteral("$56 412");
        QTest::newRow("a sign is not a digit here")
            << QStringLiteral("#-1") << QStringLiteral("$-1");
    }
    void htmlToColorFailure()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        // The joined text is quoted in the message, so the test fixes the order of the pairs as
        // well as the wording.
        QCOMPARE(errorText([&] { HtmlToColor(text); }),
                 QLatin1Char('\'') + joined + QStringLiteral("' is not a valid integer value"));
    }

    void colorToHtml_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("black") << QColor(0, 0, 0) << QStringLiteral("#000000");
        QTest::newRow("white") << QColor(255, 255, 255) << QStringLiteral("#FFFFFF");
        QTest::newRow("red first, two digits each") << QColor(1, 2, 3) << QStringLiteral("#010203");
        QTest::newRow("upper-case letters")
            << QColor(0xE5, 0xEA, 0xEF) << QStringLiteral("#E5EAEF");
        // Hue 0 at full saturation and value is pure red, so the channels must be taken after
        // conversion to RGB.
        QTest::newRow("a colour in another model is converted")
            << QColor::fromHsv(0, 255, 255) << QStringLiteral("#FF0000");
    }
    void colorToHtml()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(ColorToHtml(color), text);
    }

    void roundTripKeepsTheValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("default background") << QStringLiteral("#e5eaef");
        QTest::newRow("default text colour") << QStringLiteral("#000000");
        // Only a colour whose channels differ can reveal red and blue being swapped; black would
        // pass either way.
        QTest::newRow("distinct channels") << QStringLiteral("#0A7FC3");
    }
    void roundTripKeepsTheValue()
    {
        QFETCH(QString, text);
        // The input is put in upper case because ColorToHtml() writes it so. This holds for full
        // six-digit text: "#abc" would come back as "#AB0C00".
        QCOMPARE(ColorToHtml(HtmlToColor(text)), text.toUpper());
    }
};

QTEST_GUILESS_MAIN(TestColorText)
#include "tst_colortext.moc"

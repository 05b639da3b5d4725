/*
 * Checks toWholeNumber against two tables: texts it must turn into a 32-bit signed number, and
 * texts for which it must raise an error quoting the input. Between them the rows fix the accepted
 * form: leading blanks, at most one sign, an optional hexadecimal prefix, then digits up to the
 * end of the text.
 */
#include "settings/wholenumber.h"
#include "support/errortext.h"

#include <QTest>

class TestWholeNumber final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("value");
        QTest::newRow("plain decimal") << QStringLiteral("6000") << 6000;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("leading zeros are digits") << QStringLiteral("000042") << 42;
        QTest::newRow("leading blanks are skipped") << QStringLiteral("   17") << 17;
        QTest::newRow("plus sign") << QStringLiteral("+5") << 5;
        QTest::newRow("minus sign") << QStringLiteral("-5") << -5;
        QTest::newRow("blanks before the sign") << QStringLiteral("  -12") << -12;
        QTest::newRow("largest decimal") << QStringLiteral("2147483647") << 2147483647;
        // The limit is taken from numeric_limits because 2147483648 does not fit an int, so the
        // negated literal would not have the column's type qint32.
        QTest::newRow("smallest decimal")
            << QStringLiteral("-2147483648") << std::numeric_limits<qint32>::min();
        // The range applies to the value and not to the number of digits, so zeros in front never
        // cause an overflow.
        QTest::newRow("many leading zeros stay in range")
            << QStringLiteral("000000000002147483647") << 2147483647;
        QTest::newRow("dollar hex") << QStringLiteral("$ff") << 255;
        QTest::newRow("hex digits of either case") << QStringLiteral("$aBcD") << 0xABCD;
        QTest::newRow("small x hex") << QStringLiteral("x10") << 16;
        QTest::newRow("capital X hex") << QStringLiteral("X10") << 16;
        QTest::newRow("0x hex") << QStringLiteral("0x1F") << 31;
        QTest::newRow("0X hex") << QStringLiteral("0X1f") << 31;
        // The order is blanks, sign, prefix, digits: $10 is 16, and the sign makes it -16.
        QTest::newRow("hex with blanks and sign") << QStringLiteral(" -$10") << -16;
        // Hexadecimal fills all 32 bits, so $FFFFFFFF is taken as a bit pattern and gives -1,
        // although 4294967295 in decimal would be out of range.
        QTest::newRow("hex top bit is two's complement") << QStringLiteral("$FFFFFFFF") << -1;
        QTest::newRow("hex smallest")
            << QStringLiteral("$80000000") << std::numeric_limits<qint32>::min();
        // The pattern is read first, as -1, and then negated, which gives 1.
        QTest::newRow("sign negates the hex bit pattern") << QStringLiteral("-$FFFFFFFF") << 1;
        QTest::newRow("hex leading zeros beyond eight digits")
            << QStringLiteral("$000000000001") << 1;
        QTest::newRow("colour text joined") << QStringLiteral("$efeae5") << 0xEFEAE5;
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(qint32, value);
        QCOMPARE(toWholeNumber(text), value);
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("trailing blank") << QStringLiteral("12 ");
        QTest::newRow("letters after digits") << QStringLiteral("12px");
        QTest::newRow("sign alone") << QStringLiteral("-");
        QTest::newRow("two signs") << QStringLiteral("+-1");
        QTest::newRow("blank after the sign") << QStringLiteral("- 1");
        // Of the white space in front of a number only the plain blank is skipped.
        QTest::newRow("tab is not a blank") << QStringLiteral("\t1");
        QTest::newRow("decimal one past the largest") << QStringLiteral("2147483648");
        QTest::newRow("decimal one below the smallest") << QStringLiteral("-2147483649");
        // Too large even for 64 bits, so a value that wrapped round while being added up would
        // show here.
        QTest::newRow("decimal far too large") << QStringLiteral("99999999999999999999999");
        // This is 2 to the power 32, the first value that needs a 33rd bit.
        QTest::newRow("hex beyond 32 bits") << QStringLiteral("$100000000");
        QTest::newRow("dollar alone") << QStringLiteral("$");
        QTest::newRow("x alone") << QStringLiteral("x");
        QTest::newRow("0x alone") << QStringLiteral("0x");
        QTest::newRow("hex letters without prefix") << QStringLiteral("ff");
        QTest::newRow("non-hex after dollar") << QStringLiteral("$fg");
        QTest::newRow("number sign is not a prefix") << QStringLiteral("#ff");
        QTest::newRow("two prefixes") << QStringLiteral("$0x1");
        QTest::newRow("decimal point") << QStringLiteral("1.5");
        // These count as digits in Unicode, but only the ASCII ones are accepted.
        QTest::newRow("full-width digits") << QStringLiteral("１２");
        QTest::newRow("leading ideographic space") << QStringLiteral("\u30001");
    }
    void rejected()
    {
        QFETCH(QString, text);
        // The text is quoted unchanged, blanks included, so "12 " gives '12 ' with its blank in
        // the message.
        QCOMPARE(errorText([&] { toWholeNumber(text); }),
                 QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    }
};

QTEST_GUILESS_MAIN(TestWholeNumber)
#include "tst_wholenumber.moc"

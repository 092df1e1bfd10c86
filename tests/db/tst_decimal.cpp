// Exact money: parsing typed and stored numbers, rounding half away from
// zero on the decimal value, and division to a fixed scale.

#include "db/decimal.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kordel::Decimal;

// Qt Test runs each slot once per row its matching _data slot adds, and QFETCH and QTEST read that
// row's columns by name, so column names and types must match those slots exactly.
class DecimalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("point") << u"12.5"_s << true << u"12.5"_s;
        // A comma is accepted as the decimal separator, the same as a point.
        QTest::newRow("comma") << u"12,5"_s << true << u"12.5"_s;
        // toString() with no scale drops trailing zeros, so a numeric read back from the database
        // as 10.0000 prints as 10.
        QTest::newRow("stored numeric") << u"10.0000"_s << true << u"10"_s;
        QTest::newRow("negative") << u"-0.50"_s << true << u"-0.5"_s;
        QTest::newRow("blanks around") << u" 7 "_s << true << u"7"_s;
        // More than one separator makes the text invalid, so thousands grouping is not read.
        QTest::newRow("two separators") << u"1,234,5"_s << false << QString();
        QTest::newRow("letters") << u"12a"_s << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("only a point") << u"."_s << false << QString();
        // Both values exceed the 64-bit integer range, yet every digit comes back unchanged, sign
        // included.
        QTest::newRow("beyond 64 bits")
            << u"98765432109876543210.123"_s << true << u"98765432109876543210.123"_s;
        QTest::newRow("negative beyond 64 bits")
            << u"-98765432109876543210.5"_s << true << u"-98765432109876543210.5"_s;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto value = Decimal::parse(text);
        QCOMPARE(value.has_value(), valid);
        // Only valid rows are compared; dereferencing an empty optional is undefined.
        if (valid)
            QTEST(value->toString(), "shortest");
    }

    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        // Five decimals rounded to four: the dropped digit is 5, so 0.12345 becomes 0.1235.
        QTest::newRow("half up at four") << u"0.12345"_s << 4 << u"0.1235"_s;
        QTest::newRow("below half") << u"0.12344"_s << 4 << u"0.1234"_s;
        // Away from zero, -2.345 goes to -2.35, not -2.34.
        QTest::newRow("negative half away") << u"-2.345"_s << 2 << u"-2.35"_s;
        // 1.005 is 1.00499999... as a double; the decimal value rounds up.
        QTest::newRow("binary artefact") << u"1.005"_s << 2 << u"1.01"_s;
        // toString(scale) pads to the scale, so 8.7 prints as 8.70.
        QTest::newRow("shorter stays") << u"8.7"_s << 2 << u"8.70"_s;
        QTest::newRow("fraction only") << u"0.05"_s << 2 << u"0.05"_s;
        // -0.004 rounds to zero, and the result prints with no minus sign.
        QTest::newRow("negative rounded to zero") << u"-0.004"_s << 2 << u"0.00"_s;
        QTest::newRow("whole") << u"35"_s << 0 << u"35"_s;
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, scale);
        // The parse result is dereferenced unchecked; every row here holds valid text.
        QTEST(Decimal::parse(value)->rounded(scale).toString(scale), "expected");
    }

    void arithmetic()
    {
        const Decimal ten = *Decimal::parse(u"10"_s);
        // Final price of a day-off overtime piece: 10 × 2 × 1.5.
        QCOMPARE((ten * Decimal::fromInt(2) * *Decimal::parse(u"1.5"_s)).toString(), u"30"_s);
        // Hourly share: 10 × 0.7 × 10 / 8 = 8.75, and 10 × 0.7 × 10 / 8.4 = 8.333… → 8.33.
        const Decimal earned = ten * *Decimal::parse(u"0.7"_s) * Decimal::fromInt(10);
        // earned is 10 × 0.7 × 10 = 70, and 70 / 8 is exactly 8.75.
        QCOMPARE(Decimal::divide(earned, Decimal::fromInt(8), 2).toString(2), u"8.75"_s);
        // 70 / 8.4 is 8.333…; the third decimal is 3, so it rounds down to 8.33.
        QCOMPARE(Decimal::divide(earned, *Decimal::parse(u"8.4"_s), 2).toString(2), u"8.33"_s);
        // -1 / 8 is -0.125, and half away from zero gives -0.13.
        QCOMPARE(Decimal::divide(Decimal::fromInt(-1), Decimal::fromInt(8), 2).toString(2), u"-0.13"_s);
        // Equality compares values, not scales: 2.50 equals 2.5.
        QVERIFY(*Decimal::parse(u"2.50"_s) == *Decimal::parse(u"2.5"_s));
        QVERIFY(*Decimal::parse(u"2.49"_s) < *Decimal::parse(u"2.5"_s));
    }

    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal text") << QVariant(u"35.0000"_s) << u"35"_s;
        QTest::newRow("integer") << QVariant(12) << u"12"_s;
        // 0.1 + 0.2 as a double is not exactly 0.3, yet the expected text is 0.3.
        QTest::newRow("double") << QVariant(0.1 + 0.2) << u"0.3"_s;
        // A null variant reads as zero rather than failing.
        QTest::newRow("null") << QVariant() << u"0"_s;
    }
    void fromVariant()
    {
        QFETCH(QVariant, value);
        QTEST(Decimal::fromVariant(value).toString(), "expected");
    }
};

// The tests need no application object, so no QApplication is made.
QTEST_APPLESS_MAIN(DecimalTest)
#include "tst_decimal.moc"

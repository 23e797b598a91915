// Number patterns, the magnitude-driven formats, the general and signed forms and the regional text.
#include "util/leading_number.h"
#include "util/number_format.h"

#include <QTest>

#include <limits>

class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    void pattern_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // A point in the pattern is written even when no decimals follow: 20468.7 rounds to 20469
        // and keeps its point.
        QTest::newRow("point kept without decimals") << 20468.7 << "0."
                                                     << "20469.";
        QTest::newRow("optional decimals gone, point kept") << 5.0 << "0.##"
                                                            << "5.";
        // A # place is dropped when it would only hold a closing zero, so 2.5 does not become
        // 2.50.
        QTest::newRow("optional decimals trimmed") << 2.5 << "0.##"
                                                   << "2.5";
        QTest::newRow("optional decimals rounded") << 2.3456 << "0.##"
                                                   << "2.35";
        QTest::newRow("fixed one") << 71.5 << "0.0"
                                   << "71.5";
        QTest::newRow("fixed one pads") << 71.0 << "0.0"
                                        << "71.0";
        QTest::newRow("fixed five") << 0.0 << "0.00000"
                                    << "0.00000";
        QTest::newRow("fixed six") << 1.23456789 << "0.000000"
                                   << "1.234568";
        // The pattern has eight # places, so the ninth decimal of 0.987654321 is rounded away.
        QTest::newRow("nine optional") << 0.987654321 << "0.########"
                                       << "0.98765432";
        QTest::newRow("whole") << 1234.5678 << "0"
                               << "1235";
        // With # before the point a zero whole part is left out, while the 0 after it still forces
        // one decimal.
        QTest::newRow("no zero before point") << 0.5 << "#.0"
                                              << ".5";
        QTest::newRow("no zero before point, whole") << 12.0 << "#.0"
                                                     << "12.0";
        QTest::newRow("hash integer") << 1234.4 << "####"
                                      << "1234";
        // Without a decimal part the zero is written even though # would allow it to go, so the
        // text is not empty.
        QTest::newRow("hash integer zero") << 0.0 << "####"
                                           << "0";
        QTest::newRow("leading zeros") << 7.0 << "000"
                                       << "007";
        // The zeros set a smallest width and not a largest one: five digits in a four-place
        // pattern are all kept.
        QTest::newRow("leading zeros overflow") << 12345.0 << "0000"
                                                << "12345";
        // 3.25 is exact in binary, so this is a true tie and goes to the even digit 2. The next
        // row, -3.26, is past the tie and gives -3.3.
        QTest::newRow("negative, half to even") << -3.25 << "0.0"
                                                << "-3.2";
        QTest::newRow("negative") << -3.26 << "0.0"
                                  << "-3.3";
        // The sign depends on the rounded digits and not on the value: -0.001 becomes 0.00, and a
        // minus before it would be wrong.
        QTest::newRow("negative rounding to zero has no sign") << -0.001 << "0.00"
                                                               << "0.00";
        QTest::newRow("half to even down") << 2.5 << "0"
                                           << "2";
        QTest::newRow("half to even up") << 3.5 << "0"
                                         << "4";
        // The double nearest to 2.675 is slightly smaller than it, so there is no tie and the text
        // is 2.67. Rounding works on the stored value and not on its short decimal form.
        QTest::newRow("binary value below the half") << 2.675 << "0.00"
                                                     << "2.67";
        // 1e20 is beyond the range of a 64-bit integer, so the digits cannot be made by way of
        // one.
        QTest::newRow("large") << 1e20 << "0"
                               << "100000000000000000000";
        // The pattern has no effect on a value that is not a number.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0.0"
                                      << "NaN";
    }
    void pattern() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(FormatNumber(value, pattern), text);
    }

    // Each threshold is strict: the value on it takes the next pattern down.
    void formatDecimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("above 10000") << 20468.7 << "20469.";
        // Both this value and the one just above it read "10000.", since an optional decimal of
        // zero is dropped and the point stays.
        QTest::newRow("10000 itself") << 10000.0 << "10000.";
        QTest::newRow("10000.04 one place") << 10000.04 << "10000.";
        QTest::newRow("above 1000") << 1234.56 << "1234.6";
        QTest::newRow("above 100") << 123.456 << "123.46";
        QTest::newRow("above 10, four places") << 12.345678 << "12.3457";
        QTest::newRow("above 1") << 5.0 << "5.";
        // Five places round 1.0000049 to 1.00000, which is trimmed to "1."; six places would have
        // given 1.000005.
        QTest::newRow("above 1, five places") << 1.0000049 << "1.";
        QTest::newRow("1 itself, six places") << 1.0 << "1.";
        QTest::newRow("above 0.1") << 0.1234567 << "0.123457";
        QTest::newRow("above 0.01") << 0.05 << "0.05";
        // Smaller values get more places so that they keep their digits: here eight, which turns
        // 0.0012345678 into 0.00123457.
        QTest::newRow("above 0.001") << 0.0012345678 << "0.00123457";
        QTest::newRow("0.001 and below") << 0.0005 << "0.0005";
        QTest::newRow("zero") << 0.0 << "0.";
        // The thresholds compare the value with its sign, not its size. A negative number is below
        // them all and gets the nine places meant for the smallest values.
        QTest::newRow("negative, nine places") << -2.5 << "-2.5";
        QTest::newRow("negative, nine places rounded") << -0.0123456789012 << "-0.012345679";
    }
    void formatDecimals() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatDecimals(value), text);
    }

    void scaled_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // No point is kept here, unlike FormatDecimals, which writes "20469." for a number above
        // 10000.
        QTest::newRow("above 10000") << 12345.6 << "12346";
        QTest::newRow("above 1000") << 2468.42 << "2468.4";
        QTest::newRow("above 100") << 125.0 << "125.";
        QTest::newRow("above 10") << 71.5 << "71.5";
        QTest::newRow("above 1") << 1.23456 << "1.2346";
        // At 1 and below the five decimals are fixed, so zeros are padded and not trimmed.
        QTest::newRow("1 itself") << 1.0 << "1.00000";
        QTest::newRow("zero") << 0.0 << "0.00000";
        // A negative value passes no threshold and takes the fixed five decimals as well, whatever
        // its size.
        QTest::newRow("negative") << -12.3 << "-12.30000";
    }
    void scaled() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ScaledNumberText(value), text);
    }

    void signedAndGeneral_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("signedText");
        // The signed form puts a blank where a minus would stand. Both forms leave out a zero
        // before the point, as the next rows show.
        QTest::newRow("12.5") << 12.5 << "12.5"
                              << " 12.5";
        QTest::newRow("0.5") << 0.5 << ".5"
                             << " .5";
        QTest::newRow("-0.5") << -0.5 << "-.5"
                              << "-.5";
        QTest::newRow("-3") << -3.0 << "-3"
                            << "-3";
        QTest::newRow("zero") << 0.0 << "0"
                              << " 0";
        // Negative zero is written like zero: no minus in the general form, and the blank in the
        // signed one.
        QTest::newRow("negative zero") << -0.0 << "0"
                                       << " 0";
        QTest::newRow("15 digits kept") << 123456789012345.0 << "123456789012345"
                                        << " 123456789012345";
        // The sum is stored as about 0.30000000000000004. Cut to 15 significant digits it is .3
        // again.
        QTest::newRow("16th digit rounded") << 0.1 + 0.2 << ".3"
                                            << " .3";
        // This number needs 16 digits before the point and switches to the exponent form, while
        // the 15-digit one above stays plain.
        QTest::newRow("1E+15") << 1e15 << "1E+15"
                               << " 1E+15";
        QTest::newRow("1E+16") << 1e16 << "1E+16"
                               << " 1E+16";
        QTest::newRow("small plain") << 0.0001 << ".0001"
                                     << " .0001";
        // The exponent has a sign and at least two digits, so -5 is written as E-05; a third digit
        // appears only when needed, as in the next row.
        QTest::newRow("small exponent") << -0.000015 << "-1.5E-05"
                                        << "-1.5E-05";
        QTest::newRow("huge exponent") << 1.5e300 << "1.5E+300"
                                       << " 1.5E+300";
    }
    void signedAndGeneral() {
        QFETCH(double, value);
        QFETCH(QString, general);
        QFETCH(QString, signedText);
        QCOMPARE(GeneralNumberText(value), general);
        // LeadingNumber skips the leading blank and reads a number that starts with its point, so
        // both forms give the same value when read back.
        QCOMPARE(SignedNumberText(value), signedText);
        // What the windows write reads back as the same number.
        QCOMPARE(LeadingNumber(signedText), LeadingNumber(general));
    }

    void regional_data() {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("point, small") << "en_US" << 12.0 << 8 << "12.00000000";
        QTest::newRow("point, grouped") << "en_US" << 1234.5 << 3 << "1,234.500";
        // With no decimals the decimal separator is left out too, and each group of three digits
        // is still marked.
        QTest::newRow("point, millions") << "en_US" << 1234567.0 << 0 << "1,234,567";
        QTest::newRow("comma, grouped") << "de_DE" << 1234.5 << 8 << "1.234,50000000";
        // Rounding has to come before grouping: 999.9996 has no group to mark until three decimals
        // turn it into 1000.000.
        QTest::newRow("comma, rounding into a group") << "de_DE" << 999.9996 << 3 << "1.000,000";
        QTest::newRow("comma, negative") << "de_DE" << -0.25 << 3 << "-0,250";
    }
    void regional() {
        QFETCH(QString, localeName);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // The locale is passed in by name, so the expected text does not depend on the settings of
        // the machine running the test.
        QCOMPARE(RegionalFixedText(value, decimals, QLocale(localeName)), text);
    }
};

QTEST_APPLESS_MAIN(NumberFormatTest)
#include "test_number_format.moc"

// Reading the meter's numbers whatever the user's locale, and rounding them to whole numbers at any size.
#include "support/locale_scope.h"
#include "util/leading_number.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// This value, 2^63 - 1, has no exact double. The nearest one is 2^63, which is already out of
// range for long long.
constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

} // namespace

class LeadingNumberTest : public QObject {
    Q_OBJECT
private slots:
    // Every row is read under the C locale and again under a decimal-comma one.
    void leadingNumber_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        // The rows are held in a plain array first so that one list can be added once for each
        // locale.
        struct Row {
            const char* name;
            QString text;
            double value;
        };
        // More zeros than a double's exponent can cover, so digits and exponent must be weighed
        // together. "1" with 400 zeros and e-10 is 1e390, still infinite; "0." with 400 zeros and
        // 1e10 is 1e-391, still zero.
        const QString zeros(400, u'0');
        // Reading stops at the first character that cannot continue the number: "1e-" gives 1 and
        // "0x10" gives 0. Text without a number gives 0. The smallest denormal is about 4.94e-324;
        // 2.5e-324 lies just above half of it and so rounds up to it instead of down to zero.
        const Row rows[] = {
            {"live value with its unit", "125.048 SCFM", 125.048},
            {"blanks first", " 12.5", 12.5},
            {"tab first", "\t71.5 Deg F", 71.5},
            {"point first", ".5", 0.5},
            {"negative, point first", "-.5", -0.5},
            {"negative fraction", "-3.25", -3.25},
            {"plus sign", "+2.5", 2.5},
            {"plus sign, point first", "+.5", 0.5},
            {"point last", "20469.", 20469.0},
            {"exponent", "1e3", 1000.0},
            {"exponent with a fraction", "1.5E-2", 0.015},
            {"exponent with a plus", "2e+2", 200.0},
            {"exponent without digits", "1e", 1.0},
            {"exponent sign without digits", "1e-", 1.0},
            {"a comma is not a point", "12,5", 12.0},
            {"no hexadecimal", "0x10", 0.0},
            {"empty", "", 0.0},
            {"a word", "NaN", 0.0},
            {"a sign alone", "-", 0.0},
            {"a point alone", ".", 0.0},
            {"a sign and a point", "+.", 0.0},
            {"above the range", "1e400", kInf},
            {"below minus the range", "-1e400", -kInf},
            {"just above the largest double", "1.7976931348623159e308", kInf},
            {"exponent of many digits", "1e99999999999999999999", kInf},
            {"many digits with a negative exponent", "1" + zeros + "e-10", kInf},
            {"largest double", "1.7976931348623157e308", std::numeric_limits<double>::max()},
            {"below the smallest double", "1e-400", 0.0},
            {"below the smallest double, negative", "-1e-400", -0.0},
            {"many zeros after the point with a positive exponent", "0." + zeros + "1e10", 0.0},
            {"smallest denormal, rounded up to", "2.5e-324", std::numeric_limits<double>::denorm_min()},
            {"denormal", "4e-320", 4e-320},
            {"zero with a huge exponent", "0e99999999999999999999", 0.0},
            {"negative zero", "-0", -0.0},
        };
        for (const char* locale : {"C", kDecimalCommaLocale})
            for (const Row& row : rows)
                QTest::addRow("%s, %s", locale, row.name) << QByteArray(locale) << row.text << row.value;
    }
    void leadingNumber() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, text);
        QFETCH(double, value);

        const LocaleScope scope(locale.constData());
        // Without the locale the row would not test a decimal comma at all, so it is skipped and
        // not counted as passed.
        if (!scope.active())
            QSKIP("the locale is not installed here (scripts/setup.sh generates it)");
        if (locale != "C")
            QCOMPARE(QByteArray(std::localeconv()->decimal_point),
                     QByteArray(",")); // the row reads under a decimal comma indeed

        const double read = LeadingNumber(text);
        QCOMPARE(read, value);
        // Negative zero compares equal to zero, so the sign needs its own check. It matters for
        // "-0" and for "-1e-400", which keep their minus although the value is zero.
        QCOMPARE(std::signbit(read), std::signbit(value));
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<long long>("whole");
        // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, with the same pattern
        // below zero.
        QTest::newRow("half down to even") << 2.5 << 2LL;
        QTest::newRow("half up to even") << 3.5 << 4LL;
        QTest::newRow("negative half to even") << -2.5 << -2LL;
        QTest::newRow("negative half up to even") << -3.5 << -4LL;
        QTest::newRow("just below a half") << 12.4999 << 12LL;
        QTest::newRow("9.2e18 fits") << 9.2e18 << 9200000000000000000LL;
        // Doubles of this size are 1024 apart, so this is 2^63 - 1024, the last one below the
        // limit. It must come through unchanged and not be clamped.
        QTest::newRow("largest double that fits") << 9223372036854774784.0 << 9223372036854774784LL;
        // Converting a double that does not fit into long long is undefined in C++, so the range
        // has to be tested before the conversion. Values past the top give the largest whole
        // number.
        QTest::newRow("2^63 is one past the top") << 9223372036854775808.0 << kMax;
        // Unlike 2^63, this bound is exactly representable in both types, so it is a regular value
        // and not a clamped one.
        QTest::newRow("-2^63 is the bottom") << -9223372036854775808.0 << kMin;
        QTest::newRow("1e30") << 1e30 << kMax;
        QTest::newRow("-1e30") << -1e30 << kMin;
        QTest::newRow("infinity") << kInf << kMax;
        QTest::newRow("minus infinity") << -kInf << kMin;
        // NaN has no nearest whole number and fails every ordered comparison, so it needs a case
        // of its own. The answer is 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0LL;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(long long, whole);
        QCOMPARE(RoundHalfEven(value), whole);
    }
};

QTEST_APPLESS_MAIN(LeadingNumberTest)
#include "test_leading_number.moc"

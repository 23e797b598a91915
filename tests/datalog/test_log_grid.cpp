// The data logger's grid refresh as plain code: which readings the log keeps and which the grid shows,
// a refresh cut short by a closing window or a new selection, and the readings' text.
#include "datalog/log_grid.h"
#include "support/locale_scope.h"

#include <QTest>

#include <map>

namespace {

constexpr double kFailed = DataLogShared::kNotRead;

// A meter whose readings of each parameter come from a list, taken in order; a read beyond the list fails.
struct ScriptedReads {
    std::map<int, QList<double>> answers;
    QList<int> asked;
    std::function<void()> duringRead; // runs inside every read, as events do while a reply is awaited

    double operator()(int number) {
        asked << number;
        if (duringRead)
            duringRead();
        QList<double>& list = answers[number];
        return list.isEmpty() ? kFailed : list.takeFirst();
    }
};

} // namespace

class LogGridTest : public QObject {
    Q_OBJECT
private slots:
    void readingsKeptAndShown_data() {
        QTest::addColumn<QList<double>>("answers"); // for parameter 8
        QTest::addColumn<int>("reads");
        QTest::addColumn<double>("logged");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("shownValue");
        QTest::newRow("two good readings") << QList<double>{4.5, 4.75} << 2 << 4.5 << true << 4.75;
        QTest::newRow("first fails") << QList<double>{kFailed, 9.0} << 1 << kFailed << false << 0.0;
        QTest::newRow("second fails") << QList<double>{4.5, kFailed} << 2 << 4.5 << false << 0.0;
    }
    void readingsKeptAndShown() {
        QFETCH(QList<double>, answers);
        QFETCH(int, reads);
        QFETCH(double, logged);
        QFETCH(bool, shown);
        QFETCH(double, shownValue);
        DataLogShared shared;
        shared.select({15, 8});
        ScriptedReads meter;
        meter.answers[15] = {1.25, 1.5};
        meter.answers[8] = answers;
        const QList<LogGridLine> lines = ReadLogGrid(shared, std::ref(meter), {});

        QCOMPARE(meter.asked, QList<int>({15, 15}) + QList<int>(reads, 8));
        QCOMPARE(shared.LogValues, QList<double>({1.25, logged}));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].number, 15);
        QCOMPARE(lines[0].shown, std::optional<double>(1.5));
        QCOMPARE(lines[1].number, 8);
        QCOMPARE(lines[1].shown.has_value(), shown);
        if (shown)
            QCOMPARE(*lines[1].shown, shownValue);
    }

    void closingStopsBeforeTheNextParameter() {
        DataLogShared shared;
        shared.select({15, 0, 8});
        ScriptedReads meter;
        meter.answers = {{15, {1, 2}}, {0, {3, 4}}, {8, {5, 6}}};
        bool closing = false;
        meter.duringRead = [&] { closing = meter.asked.size() >= 2; };
        const QList<LogGridLine> lines = ReadLogGrid(shared, std::ref(meter), [&] { return closing; });
        QCOMPARE(meter.asked, QList<int>({15, 15}));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(shared.LogValues, QList<double>({1, kFailed, kFailed}));
    }

    // A click in the list while the meter answers: the reading belongs to the old selection, so it is
    // neither logged nor shown under the new one.
    void newSelectionDuringAReadEndsTheRefresh() {
        DataLogShared shared;
        shared.select({15, 0});
        ScriptedReads meter;
        meter.answers = {{15, {1, 2}}, {0, {3, 4}}, {12, {7, 8}}};
        meter.duringRead = [&] {
            if (meter.asked.size() == 3)
                shared.select({12, 15});
        };
        const QList<LogGridLine> lines = ReadLogGrid(shared, std::ref(meter), {});
        QCOMPARE(meter.asked, QList<int>({15, 15, 0}));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].number, 15);
        QCOMPARE(shared.LogSelection, QList<int>({12, 15}));
        QCOMPARE(shared.LogValues, QList<double>({kFailed, kFailed}));
    }

    void valueText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("point") << "C" << 12.5 << "12.5";
        QTest::newRow("comma") << kDecimalCommaLocale << 12.5 << "12,5";
        QTest::newRow("below one") << kDecimalCommaLocale << -0.75 << "-,75";
        QTest::newRow("whole") << kDecimalCommaLocale << 20468.0 << "20468";
        QTest::newRow("large") << kDecimalCommaLocale << 1e16 << "1E+16";
        QTest::newRow("no grouping") << kDecimalCommaLocale << 1234567.25 << "1234567,25";
    }
    void valueText() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        const LocaleScope scope(qPrintable(locale));
        if (!scope.active())
            QSKIP("the locale is not installed");
        QCOMPARE(LogGridValueText(value), text);
    }
};

QTEST_MAIN(LogGridTest)
#include "test_log_grid.moc"

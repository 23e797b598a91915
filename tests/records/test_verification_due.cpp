// When a meter's zero is next to be verified: from its last completed verification and the interval the
// settings give, told in the words the status line and a daily job show.
#include "records/verification_due.h"
#include "support/memory_settings.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Checks when a meter's zero verification falls due and how that is worded, with records built in
// memory and no store behind them. Verification fills in just the serial, kind, time and result.
// The tests pass such records to DueOf with an interval and a fixed day for today, so the outcome
// does not depend on the clock, and DueText turns the answer into words. How the interval is read
// from the settings is tested apart from that.
MeterRecord Verification(const QString& serial, const QDateTime& at, const QString& result) {
    MeterRecord record;
    record.serial = serial;
    record.kind = RecordKind::Verification;
    record.recordedAt = StoredTime(at);
    record.utcOffset = at.offsetFromUtc();
    record.contentText = CanonicalContent({{"result", result}});
    return record;
}

} // namespace

class VerificationDueTest : public QObject {
    Q_OBJECT

private slots:
    // The due day is the last completed day plus the interval: 3 May 2025 and 365 days give 3 May
    // 2026, so on 21 April 12 days are left.
    void dueText_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overdue");
        // The last completed verification: 3 May 2025, 23:30 where it was made (UTC+2); the aborted one after
        // it verifies nothing.
        QTest::newRow("weeks left") << QDate(2026, 4, 21) << 365 << "zero verification due in 12 days"
                                    << false;
        QTest::newRow("tomorrow") << QDate(2026, 5, 2) << 365 << "zero verification due in 1 day" << false;
        // The due day itself is not overdue yet; that begins the day after, as the next row shows.
        QTest::newRow("today") << QDate(2026, 5, 3) << 365 << "zero verification due today" << false;
        QTest::newRow("passed") << QDate(2026, 5, 4) << 365 << "zero verification overdue since 3 May 2026"
                                << true;
        // 3 May and 7 days give 10 May, one day before this row's today.
        QTest::newRow("short interval")
            << QDate(2025, 5, 11) << 7 << "zero verification overdue since 10 May 2025" << true;
    }
    void dueText() {
        QFETCH(QDate, today);
        QFETCH(int, interval);
        QFETCH(QString, text);
        QFETCH(bool, overdue);
        const QTimeZone east = QTimeZone(7200);
        // Each entry is a trap for the search: an older completed one that must lose to the newer,
        // a later one that was aborted, and a meter 385 whose serial merely begins with 38 and
        // whose date is later still.
        const QList<MeterRecord> records{
            Verification("38", QDateTime(QDate(2024, 1, 2), QTime(8, 0), east), "completed"),
            Verification("38", QDateTime(QDate(2025, 5, 3), QTime(23, 30), east), "completed"),
            Verification("38", QDateTime(QDate(2025, 6, 1), QTime(8, 0), east), "aborted"),
            Verification("385", QDateTime(QDate(2025, 12, 1), QTime(8, 0), east), "completed")};
        const std::optional<VerificationDue> due = DueOf("38", records, interval, today);
        QVERIFY(due);
        QCOMPARE(due->last, QDate(2025, 5, 3));
        QCOMPARE(DueText(*due), text);
        QCOMPARE(due->overdue(), overdue);
    }

    // An aborted run leaves the meter never verified, which is reported as such and does not count
    // as overdue.
    void neverVerifiedAndTheReminderOff() {
        const QList<MeterRecord> records{
            Verification("7", QDateTime(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc()), "aborted")};
        const auto due = DueOf("7", records, 365, QDate(2026, 1, 1));
        QVERIFY(due && due->never() && !due->overdue());
        QCOMPARE(DueText(*due), QString("no zero verification on record"));
        // An interval of 0 turns the reminder off: there is no answer at all, unlike the
        // never-verified case above.
        QVERIFY(!DueOf("7", records, 0, QDate(2026, 1, 1)));
        // A meter with no completed verification still gets its entry.
        QCOMPARE(DueOfEvery(records, 365, QDate(2026, 1, 1)).size(), 1);
    }

    void intervalFromTheSettings_data() {
        QTest::addColumn<QString>("stored"); // empty: none stored
        QTest::addColumn<int>("days");
        QTest::newRow("none") << QString() << 365;
        QTest::newRow("set") << "180" << 180;
        // Spaces around the number are ignored, and 0 is kept as a real setting, not replaced by
        // the default of 365.
        QTest::newRow("off") << " 0 " << 0;
        QTest::newRow("not a number") << "a year" << 365;
    }
    void intervalFromTheSettings() {
        QFETCH(QString, stored);
        QFETCH(int, days);
        MemorySettings settings;
        // An empty row leaves the key out, so it tests a missing setting and not an empty one.
        if (!stored.isEmpty())
            settings.setValue(kRecordsSection, kVerificationIntervalKey, stored);
        QCOMPARE(VerificationIntervalDays(settings), days);
    }
};

QTEST_GUILESS_MAIN(VerificationDueTest)
#include "test_verification_due.moc"

// A meter's history read from its records: the meters and their last verdicts, the drift and where it heads,
// the latest visit's configurations and what differs between them, and the history as CSV.
#include "history/history_export.h"
#include "history/history_records.h"
#include "history/meter_history.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// The CSV test relies on this hour and offset: it expects 10:00 in the text, where UTC would be
// 09:00.
QDateTime Day(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(10, 0), QTimeZone(3600));
}

} // namespace

class MeterHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // Meter 38 has three records of which two verify it, and meter 385 has only a configuration,
    // so both the choice of the latest verdict and its absence are covered.
    void metersWithTheirLatestVerdict() {
        HistoryRecords h;
        h.verification("38", Day(2025, 1, 10), 0.2, "pass", 1.0, "Q-7300", "BOILER-1");
        h.verification("38", Day(2026, 2, 1), 0.7, "warning", 1.0, "Q-7300", "BOILER-2");
        // Newer than both completed runs and without verdict or tag, so taking simply the last
        // verification would blank both in the summary.
        h.add("38", RecordKind::Verification, Day(2026, 3, 1), {{"result", "aborted"}, {"model", "Q-7300"}});
        h.configuration("385", RecordKind::ConfigurationFound, Day(2026, 1, 5), {{"029", "0.5"}});

        const QList<MeterSummary> meters = SummariseMeters(h.records);
        QCOMPARE(meters.size(), 2);
        QCOMPARE(meters[0].serial, QString("38"));
        // The tag changed between the two completed runs, and the later one counts.
        QCOMPARE(meters[0].tag, QString("BOILER-2"));
        QCOMPARE(meters[0].verdict, QString("warning")); // the aborted run verifies nothing
        QCOMPARE(meters[0].lastVerification, Day(2026, 2, 1));
        // The aborted run still counts as a record, though it gives no verdict.
        QCOMPARE(meters[0].records, 3);
        // A meter that was never verified is listed all the same, with an invalid date.
        QVERIFY(!meters[1].lastVerification.isValid());

        // The search ignores case and blanks around the text, and an empty search matches, so
        // clearing the field brings the meters back.
        QVERIFY(SummaryMatches(meters[0], "boiler"));
        QVERIFY(SummaryMatches(meters[1], " 385 "));
        QVERIFY(!SummaryMatches(meters[1], "boiler"));
        QVERIFY(SummaryMatches(meters[1], ""));
    }

    void driftHeadingForTheLimit_data() {
        QTest::addColumn<QList<double>>("drifts"); // one a year from 2023, limit 1.0
        QTest::addColumn<QDate>("reaches");        // invalid: not heading there
        // The sizes 0.1, 0.3 and 0.5 lie 731 days apart from first to last, a rise of 0.4. From
        // 0.1 to the limit is 0.9, which takes about 1645 days from 10 January 2023 and ends on 13
        // July 2027.
        QTest::newRow("growing by 0.2 a year") << QList<double>{0.1, -0.3, 0.5} << QDate(2027, 7, 13);
        // The sign flips but the size stays at 0.3, so there is no growth to carry forward.
        QTest::newRow("steady") << QList<double>{0.3, -0.3, 0.3} << QDate();
        QTest::newRow("shrinking") << QList<double>{0.8, 0.5, 0.2} << QDate();
        // A line through these two would reach 1.0 within two years of the first, yet a trend
        // needs a third point.
        QTest::newRow("two points say nothing") << QList<double>{0.1, 0.6} << QDate();
        // The last drift, 1.4, has passed the limit, so no future date is left to give.
        QTest::newRow("already beyond") << QList<double>{0.2, 0.6, 1.4} << QDate();
    }
    void driftHeadingForTheLimit() {
        QFETCH(QList<double>, drifts);
        QFETCH(QDate, reaches);
        HistoryRecords h;
        // The verdict is pass even for a drift of 1.4: the outlook goes by drift and limit alone.
        for (int i = 0; i < drifts.size(); ++i)
            h.verification("38", Day(2023 + i, 1, 10), drifts[i], "pass");
        const QList<DriftPoint> points = DriftPoints(h.records);
        QCOMPARE(points.size(), drifts.size());
        QCOMPARE(points.last().drift, drifts.last());
        const std::optional<QDate> found = DriftReachesLimit(points);
        // A missing result and an invalid expected date are treated as the same thing. Once this
        // passes with a valid expectation, found holds a value and may be dereferenced below.
        QCOMPARE(found.value_or(QDate()).isValid(), reaches.isValid());
        if (reaches.isValid()) {
            // Two days of slack, because the leap year makes the yearly steps uneven and the
            // fitted line is rounded to a day.
            QVERIFY2(qAbs(found->daysTo(reaches)) <= 2, qPrintable(found->toString(Qt::ISODate)));
            QVERIFY(DriftOutlookText(points).startsWith("The drift grows"));
        } else {
            // The text has to agree with the date: where no date is found, nothing is said.
            QCOMPARE(DriftOutlookText(points), QString());
        }
    }

    // The visit is found through the link from an as-left record to its as-found one, not by
    // taking the two newest records. Records 2 and 3 form the pair; record 4 is newer but has no
    // partner.
    void latestVisitAndItsDifferences() {
        HistoryRecords h;
        h.configuration("38", RecordKind::ConfigurationFound, Day(2025, 5, 1), {{"029", "0.1"}});
        // The uid is copied out in the same statement, before the next add can make the returned
        // reference invalid.
        const QString found =
            h.configuration(
                 "38", RecordKind::ConfigurationFound, Day(2026, 5, 1),
                 {{"022", "0"}, {"029", "0.5"}, {"035", "14.7"}, {"036", "0"}, {"300", "0.8"}, {"999", "1"}})
                .uid;
        h.configuration("38", RecordKind::ConfigurationLeft, Day(2026, 5, 1).addSecs(600),
                        {{"022", "0"}, {"029", "1.5"}, {"035", "14.7"}, {"036", "0"}, {"300", "0.8"}}, found);
        h.configuration("38", RecordKind::ConfigurationFound, Day(2026, 6, 1),
                        {{"029", "9"}}); // a visit cut short

        const auto visit = LatestVisit(h.records);
        QVERIFY(visit);
        // These are record ids, not list positions: ids 2 and 3 are records[1] and records[2]
        // below.
        QCOMPARE(visit->first, qint64(2));
        QCOMPARE(visit->second, qint64(3));

        // Parameters equal on both sides are left out. Of the six, 029 changed from 0.5 to 1.5 and
        // 999 exists only on the first side, which leaves two.
        const QList<ConfigurationDifference> differences = CompareConfigurations(h.records[1], h.records[2]);
        QCOMPARE(differences.size(), 2);
        QCOMPARE(differences[0].number, QString("029"));
        QCOMPARE(differences[0].name, QString("zro_cutoff"));
        QCOMPARE(differences[0].first, QString("0.5"));
        QCOMPARE(differences[0].second, QString("1.5"));
        QCOMPARE(differences[1].number, QString("999")); // beyond the catalogue: shown by its number
        QCOMPARE(differences[1].name, QString());
        QCOMPARE(differences[1].second, QString("(not read)"));

        // The units are the configuration's own: flow unit code 0 is SCFM, pressure unit code 0 the first.
        h.records[2].contentText = CanonicalContent(
            {{"parameters", QJsonObject{{"022", "0"}, {"000", "2"}, {"035", "15"}, {"036", "0"}}}});
        h.records[1].contentText = CanonicalContent(
            {{"parameters", QJsonObject{{"022", "0"}, {"000", "1"}, {"035", "14.7"}, {"036", "0"}}}});
        // The unit codes in 022 and 036 are equal on both sides and so do not appear as
        // differences, but both contents must carry them for the units to be found.
        const QList<ConfigurationDifference> units = CompareConfigurations(h.records[1], h.records[2]);
        QCOMPARE(units.size(), 2);
        QCOMPARE(units[0].unit, QString("SCFM"));
        // The second difference is 035, from 14.7 to 15; only the presence of its unit is checked,
        // not the name.
        QVERIFY(!units[1].unit.isEmpty());
    }

    void csvHoldsEveryRecordWhole() {
        HistoryRecords h;
        // The builder leaves the hash unset, so it is filled in through the returned reference,
        // before the next add.
        h.verification("38", Day(2026, 2, 1), 0.7, "warning").hash = "abc";
        // The comma in the sent value and the quotes in the user's name force quoting, and the
        // accented letters show whether the text survives as UTF-8.
        h.add("38", RecordKind::Write, Day(2026, 2, 2),
              {{"parameter", 29},
               {"before", "0.5"},
               {"sent", "1,5"},
               {"from", "configuration window"},
               {"computer_user", "Zoë \"Z\" Ångström"}});
        const QString csv = QString::fromUtf8(HistoryCsv(h.records));
        // The last line ends in a line break too, so the empty part after it is dropped. The
        // header and two records remain.
        const QStringList lines = csv.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("time,kind,what,who,record,hash"));
        // The time is written in the record's own offset, not converted to UTC.
        QVERIFY(lines[1].startsWith("2026-02-01T10:00:00"));
        QVERIFY(lines[1].endsWith(",Ann,1,abc"));
        // A comma and quotes in a field stay inside it.
        QVERIFY2(lines[2].contains("\"parameter 29: 0.5 -> 1,5 (configuration window)\""),
                 qPrintable(lines[2]));
        // Inside a quoted field each quote is doubled.
        QVERIFY2(lines[2].contains("\"Zoë \"\"Z\"\" Ångström\""), qPrintable(lines[2]));

        QTemporaryDir dir;
        QVERIFY(ExportHistoryCsv(dir.filePath("h.csv"), h.records));
        QFile file(dir.filePath("h.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), csv);
        QVERIFY(!ExportHistoryCsv(dir.path(), h.records)); // a folder is no file to write
    }
};

// No widgets are involved, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(MeterHistoryTest)
#include "test_meter_history.moc"

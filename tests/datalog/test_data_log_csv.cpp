// The data log as a CSV file: the quoting of fields, the numbers and time stamps of its records, a written
// file read back while the log is still open, and a file that cannot be created.
#include "catalogue/param_catalogue.h"
#include "datalog/data_log_csv.h"
#include "datalog/data_log_format.h"
#include "link/meter_units.h"
#include "link/param_reads.h"
#include "support/locale_scope.h"
#include "util/time_stamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QDateTime kWhen(QDate(2026, 12, 15), QTime(20, 30, 5, 789), QTimeZone(3600));

} // namespace

class DataLogCsvTest : public QObject {
    Q_OBJECT
private slots:
    void quotesAFieldOnlyWhenItMust_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Flow [SCFM]"
                               << "Flow [SCFM]";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks and a degree sign") << " Temp [°F] "
                                                  << " Temp [°F] ";
        QTest::newRow("comma") << "SCF, x1000"
                               << "\"SCF, x1000\"";
        QTest::newRow("double quotes") << "4\" pipe \"A\""
                                       << "\"4\"\" pipe \"\"A\"\"\"";
        QTest::newRow("CR") << "a\rb"
                            << "\"a\rb\"";
        QTest::newRow("LF") << "a\nb"
                            << "\"a\nb\"";
        QTest::newRow("a lone quote") << "\""
                                      << "\"\"\"\"";
    }
    void quotesAFieldOnlyWhenItMust() {
        QFETCH(QString, text);
        QTEST(CsvField(text), "field");
        QCOMPARE(CsvRecord({text, text}), CsvField(text) + "," + CsvField(text) + "\r\n");
    }

    // The shortest text that reads back as the same double, with a point whatever the locale; a failed
    // reading and what is not a finite number leave the field empty.
    void writesNumbersThatReadBackExactly_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimals") << 124.5 << "124.5";
        QTest::newRow("negative") << -40.0 << "-40";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("large, no exponent") << 3.5e6 << "3500000";
        QTest::newRow("a round hundred thousand") << 100000.0 << "100000";
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("not exactly 0.3") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("failed reading") << ParamReader::kReadFailed << "";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    }
    void writesNumbersThatReadBackExactly() {
        QFETCH(double, value);
        QFETCH(QString, text);
        DECIMAL_COMMA_OR_SKIP(comma);
        QCOMPARE(CsvNumber(value), text);
        if (text.isEmpty())
            return;
        const std::string digits = text.toStdString();
        double back = 0;
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), back);
        QCOMPARE(read.ptr, digits.data() + digits.size());
        QCOMPARE(back, value);
    }

    // The time in its own offset from UTC, with its milliseconds.
    void timeStampsCarryTheirOffset_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("an hour ahead") << kWhen << "2026-12-15T20:30:05.789+01:00";
        QTest::newRow("behind, half hours")
            << QDateTime(QDate(2026, 7, 1), QTime(8, 0, 0, 999), QTimeZone(-(3 * 3600 + 1800)))
            << "2026-07-01T08:00:00.999-03:30";
        QTest::newRow("UTC") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc())
                             << "2026-01-02T03:04:05.006Z";
    }
    void timeStampsCarryTheirOffset() {
        QFETCH(QDateTime, when);
        QTEST(IsoTimeStamp(when), "stamp");
    }

    // The machine's local time, as the log takes it, reads back as the same moment to the millisecond.
    void localTimeStampReadsBack() {
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(QDateTime::fromString(IsoTimeStamp(now), Qt::ISODateWithMs), now);
    }

    // A time zone with summer time: the offset is the one in force at the time.
    void timeStampsOfAZoneFollowItsSummerTime() {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data for Europe/Berlin");
        QCOMPARE(IsoTimeStamp(QDateTime(QDate(2026, 12, 15), QTime(20, 30, 5), berlin)),
                 QString("2026-12-15T20:30:05.000+01:00"));
        QCOMPARE(IsoTimeStamp(QDateTime(QDate(2026, 7, 15), QTime(20, 30, 5), berlin)),
                 QString("2026-07-15T20:30:05.000+02:00"));
    }

    // The heading and every row are in the file as soon as they are written, before the log is closed: a
    // run ended at any moment leaves whole records. UTF-8, CR LF, a point under a decimal-comma locale.
    void writesAFileThatReadsBack() {
        DECIMAL_COMMA_OR_SKIP(comma);
        Catalogue catalogue;
        BuildCatalogue(catalogue, "MK3 V5.21");
        CurrentUnits units;
        units.FlowUnitName = "SCFM";
        units.TotalUnitName = "SCF, x1000";
        units.TempUnitName = "°F";
        const QList<int> numbers = {0, 20, 12};
        const QStringList headings = CsvHeadingFields(catalogue, units, numbers);
        QCOMPARE(headings, (QStringList{"Time", "Elapsed (s)", LogHeading(catalogue, units, 0),
                                        LogHeading(catalogue, units, 20), LogHeading(catalogue, units, 12)}));

        QTemporaryDir dir;
        const QString path = dir.filePath("log.csv");
        const QByteArray earlierLog = "an earlier log, longer than the new one is at first\r\n";
        QFile earlier(path); // a file already there is replaced, once the new log is complete
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(earlierLog);
        earlier.close();
        CsvLogFile log;
        QCOMPARE(log.open(path, headings), QString());
        QVERIFY(log.isOpen());
        // Each record is on the disk as soon as it is made, in the new log beside the earlier one.
        const auto growing = [&dir] {
            const QStringList names = QDir(dir.path()).entryList({"log.csv.*"}, QDir::Files);
            return names.size() == 1 ? FileBytes(dir.filePath(names[0])) : QByteArray("<not one>");
        };
        const QByteArray degree = "\xC2\xB0"; // in UTF-8
        const QByteArray heading = "Time,Elapsed (s),Flow [SCFM],\"Total [SCF, x1000]\"," +
                                   catalogue.param(12)->Name.toUtf8() + " [" + degree + "F]\r\n";
        QCOMPARE(growing(), heading);

        QCOMPARE(log.append(kWhen, 0, {124.5, 3.5e6, 71.26}), QString());
        QCOMPARE(log.append(kWhen.addSecs(1), 1.5, {ParamReader::kReadFailed, std::nan(""), -0.25}),
                 QString());
        const QByteArray rows = "2026-12-15T20:30:05.789+01:00,0,124.5,3500000,71.26\r\n"
                                "2026-12-15T20:30:06.789+01:00,1.5,,,-0.25\r\n";
        QCOMPARE(growing(), heading + rows);
        QCOMPARE(FileBytes(path), earlierLog);
        QCOMPARE(log.close(), QString());
        QVERIFY(!log.isOpen());
        QCOMPARE(FileBytes(path), heading + rows);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.csv"});
        QVERIFY(!log.append(kWhen, 2, {1, 2, 3}).isEmpty()); // closed: nothing more goes in
        QCOMPARE(FileBytes(path), heading + rows);
    }

    void aFileThatCannotBeCreatedIsSaid_data() {
        QTest::addColumn<QString>("file"); // below the temporary folder
        QTest::newRow("a folder in its place") << "log.csv";
        QTest::newRow("a missing folder") << "missing/log.csv";
    }
    void aFileThatCannotBeCreatedIsSaid() {
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("log.csv"));
        const QString path = dir.filePath(file);
        CsvLogFile log;
        const QString error = log.open(path, {"Time"});
        QVERIFY2(error.startsWith("Cannot create " + path + ": "), qPrintable(error));
        QVERIFY(!log.isOpen());
        QVERIFY(!QFileInfo(path).isFile());
    }
};

QTEST_MAIN(DataLogCsvTest)
#include "test_data_log_csv.moc"

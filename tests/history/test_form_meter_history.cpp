// The meter history window against a store of a few meters' histories, read on its own thread: the
// connected meter shown first, a search that narrows the meters, a drift point that opens its record, the
// latest visit's difference, the CSV export, and a store that cannot be read.
#include "history/form_meter_history.h"
#include "history/widget_drift_plot.h"
#include "records/record_keeper.h"
#include "support/main_fixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

namespace {

// The fixed offset of one hour keeps the times the same whatever time zone the test machine is set
// to.
QDateTime Day(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(9, 30), QTimeZone(3600));
}

NewRecord Verification(const QString& serial, const QDateTime& at, double drift, const QString& verdict,
                       const QString& tag) {
    return NewRecord::make(serial, RecordKind::Verification, at,
                           {{"result", "completed"},
                            {"verdict", verdict},
                            {"drift", drift},
                            {"drift_read", true},
                            {"limit", 1.0},
                            {"model", "Q-7300"},
                            {"tag", tag},
                            {"performed_by", "Ann"}});
}

// Declare the rig before the window in a test: locals are destroyed in reverse order, so the
// window goes while the context it was given still exists.
struct HistoryRig {
    MainFixture f;
    QTemporaryDir dir;
    RecordsLocation location;

    // Writes five records for meter 38 and one for meter 385 through a store of its own, which is
    // gone before the window reads the file. It returns false at the first record that fails, so a
    // half-filled store stops the test.
    bool fill() {
        location.path = dir.filePath("records.sqlite");
        RecordsStore store;
        if (!store.open(location).isEmpty())
            return false;
        QList<NewRecord> records{Verification("38", Day(2024, 3, 1), 0.1, "pass", "BOILER-1"),
                                 Verification("38", Day(2025, 3, 1), -0.4, "pass", "BOILER-1"),
                                 Verification("38", Day(2026, 3, 1), 0.7, "warning", "BOILER-1"),
                                 Verification("385", Day(2026, 1, 1), 0.2, "pass", "CHILLER")};
        // Kept in a variable because the as-left record below needs its uid. Between the two only
        // 029 changes, from 0.5 to 1.5, while 300 stays at 0.8, so exactly one difference is
        // expected.
        const NewRecord found = NewRecord::make(
            "38", RecordKind::ConfigurationFound, Day(2026, 3, 1),
            {{"parameters", QJsonObject{{"029", "0.5"}, {"300", "0.8"}}}, {"unread", QJsonArray()}});
        records << found
                << NewRecord::make("38", RecordKind::ConfigurationLeft, Day(2026, 3, 1).addSecs(900),
                                   {{"parameters", QJsonObject{{"029", "1.5"}, {"300", "0.8"}}},
                                    {"unread", QJsonArray()}},
                                   found.uid);
        for (const NewRecord& record : records)
            if (!store.append(record).ok())
                return false;
        return true;
    }
    // Call this before the window loads: the serial set here is what makes meter 38 the one shown
    // first.
    void useStore(const RecordsLocation& where) {
        f.ctx->records.useStore(where, QString(), dir.filePath("waiting.sqlite"));
        f.ctx->writes.serial = "38"; // the meter connected
    }
};

} // namespace

class FormMeterHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheConnectedMetersHistory() {
        HistoryRig rig;
        QVERIFY(rig.fill());
        rig.useStore(rig.location);
        Form_meter_history window(*rig.f.ctx);
        window.show();
        // The spy must exist before load is called, or an early signal would go unseen.
        QSignalSpy loaded(&window, &Form_meter_history::loaded);
        window.load();
        // The wait runs the event loop, which lets the result from the reading thread arrive; it
        // fails after ten seconds.
        QVERIFY(loaded.wait(10'000));
        QCOMPARE(window.shownSerial(), QString("38"));
        auto* meters = window.findChild<QTableWidget*>("Grid_meters");
        QCOMPARE(meters->rowCount(), 2);
        QCOMPARE(meters->item(meters->currentRow(), 0)->text(), QString("38"));
        // The verdict belongs to the newest of the three verifications, the one with drift 0.7.
        QCOMPARE(meters->item(0, 4)->text(), QString("warning"));

        auto* events = window.findChild<QTableWidget*>("Grid_events");
        // Three verifications and two configurations; the record of meter 385 is not among them.
        QCOMPARE(events->rowCount(), 5);
        // The as-found configuration has the same time as the third verification, in row 2, and is
        // expected after it, as it was appended.
        QCOMPARE(events->item(3, 1)->text(), QString("Configuration as found"));

        // The first drift point opens its record.
        window.findChild<QTabWidget*>()->setCurrentIndex(1);
        // Only the verifications give points, so five events make three points. The plot's tab was
        // brought to the front first, so that the click lands on a visible widget.
        auto* plot = window.findChild<DriftPlot*>();
        QCOMPARE(plot->points().size(), 3);
        QTest::mouseClick(plot, Qt::LeftButton, {}, plot->place(plot->points().first()).toPoint());
        // The click has to do two things: switch back to the first tab and select the row of the
        // oldest verification there.
        QCOMPARE(window.findChild<QTabWidget*>()->currentIndex(), 0);
        QCOMPARE(events->currentRow(), 0);
        const QString details = window.findChild<QPlainTextEdit*>("Text_record")->toPlainText();
        // The record is shown as indented JSON, hence the blank after the colon in the expected
        // text.
        QVERIFY2(details.contains("\"drift\": 0.1") && details.contains("BOILER-1"), qPrintable(details));
        // The sizes 0.1, 0.4 and 0.7 grow by about 0.3 a year and are still under the limit of
        // 1.0. The sign of the middle drift, -0.4, must not count, or the series would go down and
        // up.
        QVERIFY(window.findChild<QLabel*>("lblOutlook")->text().startsWith("The drift grows"));

        // As found against as left of the latest visit.
        QCOMPARE(window.findChild<QLabel*>("lblDifferences")->text(), QString("1 parameter differs."));
        auto* differences = window.findChild<QTableWidget*>("Grid_differences");
        QCOMPARE(differences->item(0, 1)->text(), QString("zro_cutoff"));
        // Column 4 holds the as-left value; as found it was 0.5.
        QCOMPARE(differences->item(0, 4)->text(), QString("1.5"));

        // A search picks the meters; another meter's history shows when chosen.
        QTest::keyClicks(window.findChild<QLineEdit*>("Text_search"), "chill");
        // The text matches the tag CHILLER whatever the case, and the table is already narrowed
        // when the last key returns, with no new load to wait for.
        QCOMPARE(meters->rowCount(), 1);
        // The row is chosen explicitly, since it is the choice that shows the other meter's
        // history.
        meters->setCurrentCell(0, 0);
        QCOMPARE(window.shownSerial(), QString("385"));
        QCOMPARE(events->rowCount(), 1);
        QCOMPARE(window.findChild<QLabel*>("lblDifferences")->text(),
                 QString("Fewer than two configurations on record."));

        // The answer has to be queued before the export asks for a file name.
        rig.f.prompter.fileAnswers << rig.dir.filePath("385.csv");
        window.exportCsv();
        QFile csv(rig.dir.filePath("385.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // One line end for the header and one for the only record of meter 385. An export of meter
        // 38 would give six.
        QCOMPARE(csv.readAll().count("\r\n"), 2);
    }

    // A failed read must still emit loaded, or the window would wait for ever; the failure is told
    // in the state label and the tables stay empty.
    void storeThatCannotBeRead() {
        HistoryRig rig;
        QFile junk(rig.dir.filePath("junk.sqlite"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // An SQLite file begins with a fixed text header, so a block of equal bytes cannot pass
        // for one.
        junk.write(QByteArray(4096, '\x7f'));
        junk.close();
        RecordsLocation broken;
        broken.path = junk.fileName();
        rig.useStore(broken);
        Form_meter_history window(*rig.f.ctx);
        QSignalSpy loaded(&window, &Form_meter_history::loaded);
        window.load();
        QVERIFY(loaded.wait(10'000));
        const QString state = window.findChild<QLabel*>("lblState")->text();
        QVERIFY2(state.startsWith("The records could not be read"), qPrintable(state));
        QCOMPARE(window.findChild<QTableWidget*>("Grid_meters")->rowCount(), 0);
        // With no history loaded there is nothing to export.
        QVERIFY(!window.findChild<QPushButton*>("Command_export_csv")->isEnabled());
    }
};

// The window needs a QApplication, which this macro creates; the guiless one would not do.
QTEST_MAIN(FormMeterHistoryTest)
#include "test_form_meter_history.moc"

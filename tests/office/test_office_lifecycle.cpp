// The office process behind the LibreOffice module: started again after it was killed, ended by quit and
// with the seam, and calls that let the calling thread handle its events or block, as it can.
#include "office/office_rig.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <thread>

namespace {

constexpr int kOfficeEndsMs = 20000;

// Kills every office this program started and waits until each has ended (not yet reaped: the module
// does that).
bool KillOffices() {
    const QList<OfficeChild> children = OfficeChildren();
    if (children.isEmpty())
        return false;
    for (const OfficeChild& child : children)
        kill(child.pid, SIGKILL);
    return QTest::qWaitFor([] { return AllEnded(OfficeChildren()); }, kOfficeEndsMs);
}

// The profile folder an office runs on, from its command line.
QString ProfileFolder(pid_t pid) {
    const QString option = QStringLiteral("-env:UserInstallation=");
    for (const QString& argument : CommandLine(pid))
        if (argument.startsWith(option))
            return QUrl(argument.mid(option.size())).toLocalFile();
    return {};
}

// The socket file of the pipe an office listens on, from its command line.
QString PipeSocket(pid_t pid) {
    const QString option = QStringLiteral("--accept=pipe,name=");
    for (const QString& argument : CommandLine(pid))
        if (argument.startsWith(option))
            return QStringLiteral("/tmp/OSL_PIPE_%1_%2")
                .arg(getuid())
                .arg(argument.mid(option.size()).section(u';', 0, 0));
    return {};
}

// Writes a row and reads it back: the office is there and works.
QString WriteAndReadBack(SpreadsheetApp& office, SpreadsheetApp::Workbook workbook) {
    const SheetRow row{"back", 7.5};
    if (QString error = office.writeRows(workbook, QString(), QStringLiteral("A1"), {row}); !error.isEmpty())
        return error;
    QList<SheetRow> rows;
    if (QString error = office.readRows(workbook, QString(), QStringLiteral("A1:B1"), rows); !error.isEmpty())
        return error;
    return rows == QList<SheetRow>{SheetRow{"back", 7.5}} ? QString()
                                                          : QStringLiteral("other values read back");
}

} // namespace

class OfficeLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QString error;
        office_ = MakeOffice(error);
        QVERIFY2(office_, qPrintable(error));
    }
    void init() { QCOMPARE(office_->start(), QString()); }
    void cleanupTestCase() {
        if (office_)
            office_->quit();
        office_.reset();
        QVERIFY(OfficeChildren().isEmpty());
    }

    void startBringsAKilledOfficeBack() {
        SpreadsheetApp::Workbook lost = 0;
        QCOMPARE(office_->addWorkbook(lost), QString());
        QVERIFY(KillOffices());

        QCOMPARE(office_->writeRows(lost, QString(), QStringLiteral("A1"), {{"x"}}),
                 QStringLiteral("LibreOffice stopped unexpectedly; try again."));
        QCOMPARE(office_->start(), QString());
        QCOMPARE(OfficeChildren().size(), 1);
        // The workbook went with the office.
        QVERIFY(!office_->findSheet(lost, QString()).isEmpty());
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(WriteAndReadBack(*office_, workbook), QString());
        QCOMPARE(office_->close(workbook), QString());
    }

    void startNoticesAKilledOffice() {
        const QList<OfficeChild> killed = OfficeChildren();
        QCOMPARE(killed.size(), 1);
        const QString socket = PipeSocket(killed[0].pid);
        QVERIFY2(QFileInfo::exists(socket), qPrintable(socket));
        QVERIFY(KillOffices());

        QCOMPARE(office_->start(), QString());
        const QList<OfficeChild> children = OfficeChildren();
        QCOMPARE(children.size(), 1);
        QVERIFY(children[0].pid != killed[0].pid && children[0].state != 'Z');
        // A killed office cannot remove its pipe's socket itself.
        QVERIFY2(!QFileInfo::exists(socket), qPrintable(socket));
    }

    void newWorkbookStartsAKilledOfficeByItself() {
        QVERIFY(KillOffices());
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(WriteAndReadBack(*office_, workbook), QString());
        QCOMPARE(office_->close(workbook), QString());
    }

    void quitEndsTheOfficeAndStartMakesANewOne() {
        const QList<OfficeChild> running = OfficeChildren();
        QCOMPARE(running.size(), 1);
        const QString profile = ProfileFolder(running[0].pid);
        QVERIFY2(QFileInfo(profile).isDir(), qPrintable(profile));

        office_->quit();
        QVERIFY(OfficeChildren().isEmpty());
        QVERIFY2(!QFileInfo::exists(profile), qPrintable(profile));
        // Quitting twice is harmless.
        office_->quit();

        QCOMPARE(office_->start(), QString());
        const QList<OfficeChild> started = OfficeChildren();
        QCOMPARE(started.size(), 1);
        QVERIFY(ProfileFolder(started[0].pid) != profile);
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(office_->addWorkbook(workbook), QString());
        QCOMPARE(WriteAndReadBack(*office_, workbook), QString());
        QCOMPARE(office_->close(workbook), QString());
    }

    void eventsAreHandledDuringACall() {
        office_->quit();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        QCOMPARE(office_->start(), QString());
        timer.stop();
        QVERIFY(ticks > 0);
    }

    void callsFromOtherThreadsAreDoneInTurn() {
        // Threads without an event loop block; every call still gets its own workbook and its own answer.
        QString errors[2];
        SpreadsheetApp::Workbook workbooks[2] = {0, 0};
        auto work = [this, &errors, &workbooks](int i) {
            errors[i] = office_->addWorkbook(workbooks[i]);
            if (errors[i].isEmpty())
                errors[i] = WriteAndReadBack(*office_, workbooks[i]);
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        QVERIFY(workbooks[0] > 0 && workbooks[1] > 0 && workbooks[0] != workbooks[1]);
        QCOMPARE(office_->close(workbooks[0]), QString());
        QCOMPARE(office_->close(workbooks[1]), QString());
    }

    void theSeamTakesItsOfficeWithIt() {
        const QList<OfficeChild> before = OfficeChildren();
        QCOMPARE(before.size(), 1);
        QString error;
        auto other = MakeOffice(error);
        QVERIFY2(other, qPrintable(error));
        SpreadsheetApp::Workbook workbook = 0;
        QCOMPARE(other->addWorkbook(workbook), QString());
        QCOMPARE(OfficeChildren().size(), 2);
        // Destroyed with a workbook still open and without a quit first.
        other.reset();
        const QList<OfficeChild> after = OfficeChildren();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].pid, before[0].pid);
    }

private:
    std::unique_ptr<SpreadsheetApp> office_;
};

QTEST_GUILESS_MAIN(OfficeLifecycleTest)
#include "test_office_lifecycle.moc"

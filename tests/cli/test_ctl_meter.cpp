// The tool's commands that look at the meter or change one thing, run as a script runs them.
#include "cli/ctl_rig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

// Drives q7300ctl as a command and judges the outcome from outside: its exit code, its text or
// JSON, and what the simulated meter was sent or now holds. Each test builds and starts its own
// rig, sets up the meter and the environment, and only then runs the tool, so no state passes from
// one test to the next. In these tests exit code 0 is success, 1 a failure at the meter or its
// port, and 2 a command line or password the tool cannot work with. Runs that pass false as the
// last argument either name a port themselves or test what happens without one.
class CtlMeterTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing reaches the meter for a command line the tool cannot use.
    void commandLinesRefused_data() {
        // The column "said" holds a fragment of the error text, just enough to show that the
        // refusal came from the intended cause and not from another one that also ends with exit
        // code 2.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no command") << QStringList{} << 2 << "no command given";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command 'frobnicate'";
        QTest::newRow("unknown option") << QStringList{"read", "--bogus", "0"} << 2 << "bogus";
        QTest::newRow("no number") << QStringList{"read"} << 2 << "at least one parameter number";
        QTest::newRow("not a number") << QStringList{"read", "x1"} << 2 << "'x1' is not a parameter number";
        // 701 is the first number outside the range 0 to 700, so this row and the write row below
        // it pin the upper limit for both commands.
        QTest::newRow("beyond the protocol")
            << QStringList{"read", "701"} << 2 << "not a parameter number (0 to 700)";
        QTest::newRow("write beyond the protocol") << QStringList{"write", "701", "1"} << 2 << "(0 to 700)";
        QTest::newRow("write value not a number")
            << QStringList{"write", "29", "abc"} << 2 << "\"abc\" is not a number. Nothing was sent";
        // The environment holds a password in this test too, so the row shows that one given as an
        // argument is refused even where the write could have gone ahead without it.
        QTest::newRow("password on the command line") << QStringList{"--password", "4093", "write", "29", "1"}
                                                      << 2 << "never taken from the command line";
        QTest::newRow("reset without --yes") << QStringList{"reset-total"} << 2 << "give --yes";
        // 0.1 lies below the shortest interval taken, while the monitor tests below run with 0.5.
        QTest::newRow("interval too short")
            << QStringList{"monitor", "--interval", "0.1"} << 2 << "--interval";
        // A decimal comma is an error, whatever the locale. Taking "0,5" as 0 or as 0.5 would make
        // the same script behave differently from one machine to the next.
        QTest::newRow("regional interval")
            << QStringList{"monitor", "--interval", "0,5"} << 2 << "--interval";
    }
    void commandLinesRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        CtlRig rig;
        QVERIFY(rig.start());
        // With the password supplied, the write rows can fail only for the reason they test.
        // Without it they could end with the same exit code 2 for want of a password, and only the
        // text would tell the two apart.
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const CtlRun run = rig.run(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        // A refusal that came after the login or after the reset had begun would leave its S
        // command in this list, even with the right exit code and message.
        QVERIFY(rig.sim.writes().isEmpty());
    }

    // Compares three help texts with each other: the tool's own, the one for everything, and the
    // one of each command. A new command has to be added to the list here, or its help goes
    // unchecked.
    void helpForTheToolAndEachCommand() {
        CtlRig rig;
        QVERIFY(rig.start());
        const CtlRun tool = rig.run({QStringLiteral("--help")}, {}, 30000, false);
        QCOMPARE(tool.exitCode, 0);
        // The manual page's text: every command with its description and its own options.
        const CtlRun all = rig.run({QStringLiteral("--help-all")}, {}, 30000, false);
        QCOMPARE(all.exitCode, 0);
        // The full text has to begin with the short one, character for character; whatever it adds
        // comes after.
        QVERIFY(all.out.startsWith(tool.out));
        const QStringList commands{"ports",     "info",   "read",    "write", "monitor",     "reset-total",
                                   "reset-crc", "backup", "restore", "diff",  "zero-verify", "log"};
        for (const QString& command : commands) {
            // The two spaces before and the one after tie the match to an entry in the indented
            // list of commands, so that a command's name inside a longer word or in running text
            // does not count.
            QVERIFY2(tool.out.contains(QStringLiteral("  ") + command + u' '), qPrintable(command));
            const CtlRun help = rig.run({command, QStringLiteral("--help")}, {}, 30000, false);
            QCOMPARE(help.exitCode, 0);
            QVERIFY2(help.out.startsWith(QStringLiteral("Usage: q7300ctl ") + command), qPrintable(help.out));
            // Takes the usage and description, up to the line end before "Options:". If that
            // heading were absent, indexOf would give -1 and left(-1) the whole text, and the
            // comparison below would then demand all of it.
            const QString described = help.out.left(help.out.indexOf(QStringLiteral("\nOptions:")));
            QVERIFY2(all.out.contains(QStringLiteral("Command %1:\n\n").arg(command) + described),
                     qPrintable(command));
            // Options are compared by name alone, for instance "--json", so their layout may
            // differ between the two texts. The expression is static, so it is compiled once and
            // not again for each command.
            static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
            for (const QRegularExpressionMatch& named : option.globalMatch(help.out))
                QVERIFY2(all.out.contains(named.captured()), qPrintable(command + u' ' + named.captured()));
        }
        // Asking for help must work with no meter attached, so not even a read may have been sent
        // by the runs above.
        QVERIFY(rig.sim.commands().isEmpty());
    }

    // Values in the meter's form with the catalogue's units, whatever the locale the tool runs in; the
    // reply as it came with --raw.
    void readsWithUnits() {
        CtlRig rig;
        QVERIFY(rig.start());
        // The two values show what a regional format would spoil: a thousands separator or decimal
        // comma in 12345.678, and the sign of -40.25. Parameter 34 is compared as text with what
        // the meter holds.
        rig.sim.meter->setParam(0, "12345.678");
        rig.sim.meter->setParam(12, "-40.25");
        const CtlRun json = rig.run({"read", "0", "12", "34", "--json"});
        QCOMPARE(json.exitCode, 0);
        const QList<QJsonObject> objects = json.objects();
        QCOMPARE(objects.size(), 3);
        QCOMPARE(objects[0]["parameter"].toInt(), 0);
        QCOMPARE(objects[0]["number"].toDouble(), 12345.678);
        QCOMPARE(objects[0]["unit"].toString(), QStringLiteral("SCFM"));
        QCOMPARE(objects[1]["number"].toDouble(), -40.25);
        QCOMPARE(objects[2]["value"].toString(), QString::fromStdString(rig.sim.meter->param(34)));

        const CtlRun plain = rig.run({"read", "12"});
        QCOMPARE(plain.exitCode, 0);
        QVERIFY2(plain.out.contains(QStringLiteral("-40.25 Deg F")), qPrintable(plain.out));
        // The transcript still holds the two earlier runs. Clearing it makes the first entries
        // below belong to the raw read alone.
        rig.sim.meter->clearTranscript();
        const CtlRun raw = rig.run({"read", "--raw", "12"});
        QCOMPARE(raw.out.trimmed(), QStringLiteral("R 12 -40.25"));
        // The meter is known by its model and version; the program's simulation lock is no tool's business.
        const QStringList sent = rig.sim.commands();
        // The order matters here: the model and version are asked for before the parameter itself.
        // If fewer than two commands were sent, mid gives a shorter list and the comparison fails
        // without reading past the end.
        QCOMPARE(sent.mid(0, 2), QStringList({"R 65", "R 23"}));
        QVERIFY2(!sent.contains(QStringLiteral("R 124")), qPrintable(sent.join(u',')));
    }

    // Alarms are part of the answer and not a failure of the command, so info ends with 0 although
    // the sensor has failed.
    void infoDecodesTheStatusWord() {
        CtlRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->failSensor(true);
        const CtlRun run = rig.run({"info", "--json"});
        QCOMPARE(run.exitCode, 0);
        // value(0) gives an empty object when the tool printed none, so the checks below fail with
        // a readable difference where an index would run past the end of the list.
        const QJsonObject info = run.objects().value(0);
        QCOMPARE(info["model"].toString(), QStringLiteral("Q-7300"));
        QCOMPARE(info["version"].toString(), QStringLiteral("MK3 V5.21"));
        QCOMPARE(info["serial"].toString(), QString::fromStdString(rig.sim.meter->param(34)));
        QCOMPARE(info["units"].toObject()["flow"].toString(), QStringLiteral("SCFM"));
        const QStringList alarms = info["alarms"].toVariant().toStringList();
        QVERIFY2(alarms.contains(QStringLiteral("Sensor is out of range")) &&
                     alarms.contains(QStringLiteral("Sensor Bridge Shutdown")),
                 qPrintable(alarms.join(u',')));
        const CtlRun plain = rig.run({"info"});
        QVERIFY2(plain.out.contains(QStringLiteral("Sensor Bridge Shutdown")), qPrintable(plain.out));
    }

    // The write logs in, settles, reads back what the meter kept and logs out; the password reaches only
    // the meter.
    void writeLogsInAndReadsBack_data() {
        // "typed" goes to the tool as it stands, and "kept" is the number that must result.
        // "1e-1", for example, has to arrive in the meter as 0.1.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("kept");
        QTest::newRow("fraction") << "0.5" << 0.5;
        QTest::newRow("negative") << "-0.25" << -0.25;
        QTest::newRow("exponent") << "1e-1" << 0.1;
    }
    void writeLogsInAndReadsBack() {
        QFETCH(QString, typed);
        QFETCH(double, kept);
        CtlRig rig;
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        const QString logPath = rig.config.filePath(QStringLiteral("comm.log"));
        const CtlRun run = rig.run({"write", "29", typed, "--json", "--comm-log", logPath});
        QCOMPARE(run.exitCode, 0);
        // The meter holds its parameters as text and may write 0.5 as ".5", so the comparison is
        // made between numbers and not between strings.
        QCOMPARE(MeterNumber(rig.sim.meter->param(29)), kept);
        QCOMPARE(run.objects().value(0)["number"].toDouble(), kept);
        const QStringList writes = rig.sim.distinctWrites();
        // The first and last writes bracket the whole exchange: the login to parameter 24 must
        // precede the change, and the logout must follow everything else. Changing the value
        // before the login, or writing after the logout, breaks one of these two checks.
        QCOMPARE(writes.first(), QStringLiteral("S 024 4093"));
        QVERIFY(writes.last().startsWith(QStringLiteral("S 24 ?")));
        // The writes show that a logout was sent; the access level shows that the meter took it. A
        // meter left logged in would stay open to changes after the tool has ended.
        QCOMPARE(rig.sim.meter->accessLevel(), 0);
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        // The login stays visible in the log with asterisks for its value, so a reader can still
        // follow the exchange. The check after it covers the rest of the log, where the password
        // might turn up in an echo or a reply.
        QVERIFY(logged.contains("S 024 ********"));
        QVERIFY(!logged.contains("4093"));
        QVERIFY(!run.out.contains(QStringLiteral("4093")) && !run.err.contains(QStringLiteral("4093")));
    }

    // A value the meter does not keep is a failure that names what it kept; numbers past the catalogue
    // (the backup's own 280 and 436 to 513) are read and written, shown as the meter gives them.
    void writeThatDoesNotHold_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("kept");
        // Parameter 29 is set to .5 before the run, so a refused write of 0.9 must be reported as
        // still holding .5. With the lock off, the same command gives .9 and exit code 0.
        QTest::newRow("refused: read-only") << 29 << "0.9" << true << 1 << ".5";
        QTest::newRow("kept within 1 %") << 29 << "0.9" << false << 0 << ".9";
        QTest::newRow("past the catalogue") << 436 << "12.5" << false << 0 << "12.5";
        // Nothing in the test sets parameter 280, so the 1 expected here is the value the
        // simulated meter starts with. Changing that starting value means changing this row.
        QTest::newRow("past the catalogue, refused") << 280 << "7" << true << 1 << "1";
    }
    void writeThatDoesNotHold() {
        QFETCH(int, parameter);
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(int, exitCode);
        QFETCH(QString, kept);
        CtlRig rig;
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        if (parameter == 29)
            rig.sim.meter->setParam(29, ".5");
        rig.sim.meter->setReadOnly(parameter, readOnly);
        const CtlRun run = rig.run({"write", QString::number(parameter), typed, "--json"});
        QCOMPARE(run.exitCode, exitCode);
        // The result object is printed for a refused write as well, so a script finds the value
        // held without picking it out of the error text.
        const QJsonObject result = run.objects().value(0);
        QCOMPARE(result["kept"].toBool(), exitCode == 0);
        QCOMPARE(result["value"].toString().trimmed(), kept);
        if (exitCode != 0)
            QVERIFY2(run.err.contains("did not keep ") && run.err.contains(": it holds " + kept),
                     qPrintable(run.err));
        // What the meter keeps is shown with its unit, in text as in JSON.
        if (parameter == 29) {
            QCOMPARE(result["unit"].toString(), QStringLiteral("SCFM"));
            // The error text exists only when the write failed, so for the row with exit code 0
            // the second half of the condition lets the check pass.
            QVERIFY2(run.err.contains(kept + " SCFM") || exitCode == 0, qPrintable(run.err));
        }
        // A separate run reads the parameter again, which shows the value is really in the meter
        // and was not just repeated by the write. For parameter 29 the line must end in ": .9
        // SCFM" after a kept write; a number past the catalogue ends with its bare value.
        const CtlRun read = rig.run({"read", QString::number(parameter)});
        QCOMPARE(read.exitCode, 0);
        QVERIFY2(read.out.trimmed().endsWith(": " + kept + (parameter == 29 ? " SCFM" : "")),
                 qPrintable(read.out));
    }

    // Separates a password that is absent from one that is wrong. With none to send, the tool
    // stops with 2; a wrong one has to be tried on the meter, and its refusal gives 1. A line end
    // after the password must not become part of it.
    void passwordSources_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fromInput");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("standard input") << QString() << QByteArray("4093\n") << true << 0 << QString();
        QTest::newRow("input without line end") << QString() << QByteArray("4093") << true << 0 << QString();
        QTest::newRow("empty input") << QString() << QByteArray() << true << 2 << "needs its password";
        QTest::newRow("none at all") << QString() << QByteArray() << false << 2 << "Q7300_PASSWORD";
        QTest::newRow("wrong one") << "1111" << QByteArray() << false << 1 << "Wrong password";
    }
    void passwordSources() {
        QFETCH(QString, variable);
        QFETCH(QByteArray, input);
        QFETCH(bool, fromInput);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        CtlRig rig;
        QVERIFY(rig.start());
        // Rows without a variable leave it out of the environment altogether, which is the case a
        // user meets who has set nothing.
        if (!variable.isEmpty())
            rig.env.insert(QStringLiteral("Q7300_PASSWORD"), variable);
        QStringList arguments{"write", "29", "0.75"};
        // The dash is the one value given to --password in these tests that is not refused: it
        // names standard input as the source and so reveals nothing on the command line.
        if (fromInput)
            arguments << "--password"
                      << "-";
        const CtlRun run = rig.run(arguments, input);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        const QStringList writes = rig.sim.writes();
        // Looks for the write of parameter 29 among all that was sent, since the login is a write
        // too. Only the start and the end are matched, so both "0.75" and ".75" are accepted as
        // the value's form.
        const bool written = std::any_of(writes.cbegin(), writes.cend(), [](const QString& w) {
            return w.startsWith(QStringLiteral("S 029")) && w.endsWith(QStringLiteral(".75"));
        });
        // Works in both directions: an accepted password must lead to the write, and a missing or
        // wrong one must not let it through.
        QCOMPARE(written, exitCode == 0);
    }

    void resetsNeedYes() {
        CtlRig rig;
        QVERIFY(rig.start());
        rig.env.insert(QStringLiteral("Q7300_PASSWORD"), QStringLiteral("4093"));
        // A large starting total makes the reset visible. The check afterwards asks only that the
        // total has fallen below 5000, not that it is exactly zero.
        rig.sim.meter->setParam(20, "5000");
        QCOMPARE(rig.run({"reset-total", "--yes"}).exitCode, 0);
        QVERIFY(MeterNumber(rig.sim.meter->param(20)) < 5000);
        QCOMPARE(rig.run({"reset-crc", "--yes"}).exitCode, 0);
        // Both values must have been written to parameter 57, but these two checks say nothing
        // about their order.
        QVERIFY(rig.sim.distinctWrites().contains(QStringLiteral("S 57 2")));
        QVERIFY(rig.sim.distinctWrites().contains(QStringLiteral("S 57 159")));
    }

    // Covers three ways a monitor run can end: by its count, by an interrupt, and with a reading
    // that failed.
    void monitorPrintsALinePerInterval() {
        CtlRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->setParam(0, "98765.4321");
        const CtlRun counted = rig.run({"monitor", "--count", "3", "--interval", "0.5", "--json"});
        QCOMPARE(counted.exitCode, 0);
        const QList<QJsonObject> lines = counted.objects();
        QCOMPARE(lines.size(), 3);
        for (const QJsonObject& line : lines) {
            // Each quantity is an object of its own with a "read" flag, so one failed reading can
            // be marked without spoiling the others on the same line.
            const QJsonObject flow = line["flow"].toObject();
            QVERIFY(flow["read"].toBool());
            QCOMPARE(flow["number"].toDouble(), 98765.4321);
            QCOMPARE(flow["unit"].toString(), QStringLiteral("SCFM"));
            QVERIFY(line["elapsed"].toObject()["read"].toBool());
            QCOMPARE(line["elapsed"].toObject()["unit"].toString(), QStringLiteral("Hr"));
            QVERIFY2(kIsoTimeStamp.match(line["time"].toString()).hasMatch(),
                     qPrintable(line["time"].toString()));
            // A meter in good order gives a list with the one entry "No alarms" and not an empty
            // list; a script that counts entries has to allow for that.
            QCOMPARE(line["alarms"].toVariant().toStringList(), QStringList{QStringLiteral("No alarms")});
        }
        // Ctrl+C ends it after a complete line, as a normal end.
        const CtlRun stopped = rig.runUntilInterrupted({"monitor", "--interval", "0.5"}, 2);
        QCOMPARE(stopped.exitCode, 0);
        QVERIFY(stopped.lines().size() >= 2);
        QVERIFY(stopped.out.endsWith(u'\n'));

        // A failed reading has no number at all, never its failure text in its place.
        rig.sim.meter->dropReplies(100, "R 0");
        const CtlRun failed = rig.run({"monitor", "--count", "1", "--json"});
        // The line is still printed when a reading fails, and the failure shows in the exit code
        // as well as in the "read" flag.
        QCOMPARE(failed.exitCode, 1);
        const QJsonObject flow = failed.objects().value(0)["flow"].toObject();
        QVERIFY(!flow["read"].toBool());
        QVERIFY(!flow.contains("number") && !flow.contains("text"));
    }

    // A silent meter, a missing port and a meter that stops answering halfway are each a failure of the
    // meter, told, never a hang.
    void silentOrMissingMeterExitsOne() {
        CtlRig rig;
        QVERIFY(rig.start());
        rig.sim.meter->setSilent(true);
        const CtlRun silent = rig.run({"read", "0"});
        QCOMPARE(silent.exitCode, 1);
        QVERIFY2(silent.err.contains(QStringLiteral("no reply from a meter on COM7")),
                 qPrintable(silent.err));
        const CtlRun missing = rig.run({"--port", "COM9", "info"}, {}, 60000, false);
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("COM9")), qPrintable(missing.err));
        // No meter found by a scan: the way on names what q7300ctl can do, not the program's --demo.
        QTemporaryDir emptyMap;
        // An empty folder in place of the port map leaves the scan nothing to try, so the run
        // reaches the message about no meter being found.
        rig.env.insert(QStringLiteral("Q7300_PORT_DIR"), emptyMap.path());
        const CtlRun none = rig.run({"info"}, {}, 60000, false);
        // Has to come before the runs below, which expect the meter on COM7 again and would find
        // no port in the empty map.
        rig.env.remove(QStringLiteral("Q7300_PORT_DIR"));
        QCOMPARE(none.exitCode, 1);
        QVERIFY2(none.err.contains(QStringLiteral("q7300sim")) &&
                     none.err.contains(QStringLiteral("--port")) &&
                     !none.err.contains(QStringLiteral("--demo")),
                 qPrintable(none.err));
        // With --json each outcome is one object a script reads: the error, the exit code and the port.
        const QString device = QString::fromStdString(rig.sim.meter->devicePath());
        const CtlRun silentJson = rig.run({"info", "--json"});
        QCOMPARE(silentJson.exitCode, 1);
        // Exactly one object is required, so a script can parse the output without first sorting
        // an error from a partial result.
        QCOMPARE(silentJson.objects().size(), 1);
        QVERIFY(silentJson.objects()[0]["error"].toString().contains(QStringLiteral("no reply")));
        QCOMPARE(silentJson.objects()[0]["exit"].toInt(), 1);
        QCOMPARE(silentJson.objects()[0]["port"].toString(), QStringLiteral("COM7"));
        QCOMPARE(silentJson.objects()[0]["device"].toString(), device);
        const CtlRun missingJson = rig.run({"--port", "COM9", "info", "--json"}, {}, 60000, false);
        QCOMPARE(missingJson.exitCode, 1);
        QCOMPARE(missingJson.objects().size(), 1);
        QCOMPARE(missingJson.objects()[0]["port"].toString(), QStringLiteral("COM9"));
        const CtlRun usageJson = rig.run({"read", "x1", "--json"});
        // A command line that cannot be used is reported in the same JSON form, and the "exit"
        // field repeats the exit code of the process.
        QCOMPARE(usageJson.exitCode, 2);
        QCOMPARE(usageJson.objects().size(), 1);
        QCOMPARE(usageJson.objects()[0]["exit"].toInt(), 2);

        rig.sim.meter->setSilent(false);
        // The general silence is lifted first, so that the meter answers up to "R 12" and falls
        // silent only there. Parameter 0 is then read, while 12 and 20 are not.
        rig.sim.meter->goSilentAt("R 12");
        const CtlRun halfway = rig.run({"read", "0", "12", "20", "--json"});
        QCOMPARE(halfway.exitCode, 1);
        const QList<QJsonObject> reads = halfway.objects();
        // All three parameters asked for get an object, including the one after the break, so a
        // script can match results to its arguments by position.
        QCOMPARE(reads.size(), 3);
        QVERIFY(reads[0]["replied"].toBool());
        QVERIFY(!reads[1]["replied"].toBool() && !reads[2]["replied"].toBool());
    }

    // A port by its device path, mapped or not, and a meter that sends no checksums, as the user says.
    void portsAndChecksums_data() {
        // The meter's setting and the tool's option are separate columns, because the run succeeds
        // when they agree. In the last row the meter sends no checksums and the tool was not told
        // so, which must end in 1 and not in an unchecked value.
        QTest::addColumn<bool>("byDevice");
        QTest::addColumn<bool>("meterChecksums");
        QTest::addColumn<bool>("noChecksumOption");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("device path") << true << true << false << 0;
        QTest::newRow("without checksums") << false << false << true << 0;
        QTest::newRow("device path, without checksums") << true << false << true << 0;
        QTest::newRow("checksums expected, none sent") << false << false << false << 1;
    }
    void portsAndChecksums() {
        QFETCH(bool, byDevice);
        QFETCH(bool, meterChecksums);
        QFETCH(bool, noChecksumOption);
        QFETCH(int, exitCode);
        // The options go to the rig's constructor, so they have to be complete before the rig is
        // made.
        sim::SimOptions options;
        options.checksums = meterChecksums;
        CtlRig rig(options);
        QVERIFY(rig.start());
        rig.sim.meter->setParam(12, "-12.75");
        // The port must stay the second entry, since arguments.at(1) is what the reported port is
        // compared with further down.
        QStringList arguments{
            "--port", byDevice ? QString::fromStdString(rig.sim.meter->devicePath()) : rig.runner().port(),
            "read", "12", "--json"};
        if (noChecksumOption)
            arguments << "--no-checksum";
        const CtlRun run = rig.run(arguments, {}, 60000, false);
        QCOMPARE(run.exitCode, exitCode);
        // The port as the user gave it, never a COM number the user did not choose.
        QCOMPARE(run.objects().value(0)["port"].toString(), arguments.at(1));
        // The device is reported in the failing row as well, so the user can tell which line was
        // tried whichever way the port was named.
        QCOMPARE(run.objects().value(0)["device"].toString(),
                 QString::fromStdString(rig.sim.meter->devicePath()));
        if (exitCode == 0)
            QCOMPARE(run.objects().value(0)["value"].toString(), QStringLiteral("-12.75"));
    }

    // Without Q7300_PORT_DIR the tool uses the program's own port map and settings, not a folder named
    // after itself.
    void sharesTheProgramsPortMap() {
        CtlRig rig;
        QVERIFY(rig.start());
        const QString programPorts = rig.config.filePath(QStringLiteral("Q7300View/ports"));
        // Registers the meter as COM5 in the program's folder, whereas the rig's own map has it as
        // COM7. A single port numbered 5 in the listing therefore proves which map was read.
        QVERIFY(rig.sim.meter->registerCom(programPorts.toStdString(), 5));
        rig.env.insert(QStringLiteral("Q7300_PORT_DIR"), QString()); // empty: not set
        const CtlRun ports = rig.run({"ports", "--json"}, {}, 30000, false);
        QCOMPARE(ports.exitCode, 0);
        QCOMPARE(ports.objects().size(), 1);
        QCOMPARE(ports.objects()[0]["com"].toInt(), 5);
        QCOMPARE(rig.run({"--port", "COM5", "read", "0"}, {}, 30000, false).exitCode, 0);
        // A scan remembers the port where the program reads it.
        QCOMPARE(rig.run({"ports", "--scan"}, {}, 60000, false).exitCode, 0);
        // The file is looked for under the program's name. Had the tool kept settings under its
        // own name, the scan would have succeeded and the open here would fail.
        QFile settings(rig.config.filePath(QStringLiteral("Q7300View/Q7300View.conf")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("USBPort=5"));
    }

    // The meter's remembered port held by another run of the tool: said, exit 1, and no other meter taken
    // in its place by a scan.
    void busyRememberedPortIsSaid() {
        CtlRig rig;
        QVERIFY(rig.start());
        QCOMPARE(rig.run({"ports", "--scan"}, {}, 60000, false).exitCode, 0); // remembers COM7
        QProcess holder;
        rig.runner().launch(holder, {"monitor", "--interval", "0.5"});
        QVERIFY(holder.waitForStarted());
        // A started process has not necessarily opened the port yet. Its first output shows that
        // it is talking to the meter and so holds the port; without this wait the second run might
        // get there first and succeed.
        QTRY_VERIFY_WITH_TIMEOUT(holder.bytesAvailable() > 0 || holder.canReadLine(), 20000);
        const CtlRun second = rig.run({"info", "--json"}, {}, 60000, false);
        // The holder is ended before the checks, because a failed check returns from the test at
        // once and would skip these lines.
        holder.terminate();
        holder.waitForFinished();
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("COM7")) && second.err.contains(QStringLiteral("in use")),
                 qPrintable(second.err));
        // The text about looking for the meter would mean that the tool had moved on to a scan,
        // which could end in settings being changed on the wrong meter.
        QVERIFY(!second.err.contains(QStringLiteral("Looking for the meter")));
        QCOMPARE(second.objects().value(0)["exit"].toInt(), 1);
    }

    void portsListsTheMapAndScans() {
        CtlRig rig;
        QVERIFY(rig.start());
        // A link can be made to a target that does not exist, which gives a port that is in the
        // map but has no device behind it.
        QVERIFY(QFile::link(QStringLiteral("/dev/q7300-no-such-device"),
                            rig.sim.portDir.filePath(QStringLiteral("COM9"))));
        const CtlRun list = rig.run({"ports", "--json"}, {}, 30000, false);
        QCOMPARE(list.exitCode, 0);
        // States are looked up by COM number, so the order of the listing does not matter, and a
        // port left out gives an empty state that fails the comparison.
        QMap<int, QString> states;
        for (const QJsonObject& port : list.objects())
            states.insert(port["com"].toInt(), port["state"].toString());
        QCOMPARE(states.value(7), QStringLiteral("present"));
        QCOMPARE(states.value(9), QStringLiteral("absent"));
        // Listing judges the ports without talking to them. This check has to stand before the
        // scan, which does send commands.
        QVERIFY(rig.sim.commands().isEmpty());

        const CtlRun scan = rig.run({"ports", "--scan"}, {}, 60000, false);
        QCOMPARE(scan.exitCode, 0);
        QVERIFY2(scan.out.contains(QStringLiteral("Meter found on COM7")), qPrintable(scan.out));
        // Found once, the meter is where a command without --port looks first.
        const CtlRun info = rig.run({"info", "--quiet"}, {}, 60000, false);
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains(QStringLiteral("Port:           COM7")), qPrintable(info.out));
    }
};

// Supplies a main function with an application object that needs no display, so the tests run on a
// machine without a screen. As the class with Q_OBJECT stands in a source file, its generated code
// has to be included below it.
QTEST_GUILESS_MAIN(CtlMeterTest)
#include "test_ctl_meter.moc"

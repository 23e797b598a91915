// Password entry and log-in against the simulated meter, and the access codes kept in the settings.
#include "context/access_codes.h"
#include "context/access_control.h"
#include "support/memory_settings.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"

#include <QTest>

namespace {

// Holds all that one test needs: a simulated meter, settings in memory, a prompter with scripted
// answers and the access state. Each test builds its own, so no password, level or changed code
// carries over from one test or data row to the next.
struct AccessFixture {
    SimFixture sim;
    MemorySettings settings;
    ScriptedPrompter prompter;
    AccessState state;

    AccessFixture() {
        QString why;
        // A constructor has no result to return to the test, so a meter that fails to start ends
        // the whole test program with its reason.
        if (!sim.start(&why))
            qFatal("simulated meter: %s", qPrintable(why));
    }
    // Every call makes a new AccessControl over the same state and settings. What one call leaves
    // for the next, such as an accepted password, must therefore live in those and not in the
    // AccessControl object.
    AccessControl control() { return AccessControl(*sim.link, prompter, settings, state); }
    int passwordBoxes() const {
        int n = 0;
        // Message boxes are listed in the same place as password boxes, so the kind tells them
        // apart.
        for (const auto& s : prompter.shown)
            n += s.kind == "password" ? 1 : 0;
        return n;
    }
};

} // namespace

class AccessControlTest : public QObject {
    Q_OBJECT
private slots:
    // The two entry codes set a mode and send the master password in place of what was typed. The
    // other two rows send the typed text itself and set no mode; the save and restore password
    // reaches level 3, not 4.
    void entryCodesLogInWithTheMasterPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<bool>("engineering");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("level");
        QTest::newRow("factory code") << "2867" << true << false << "S 024 4093" << 4;
        QTest::newRow("engineering code") << "5819" << false << true << "S 024 4093" << 4;
        QTest::newRow("master password") << "4093" << false << false << "S 024 4093" << 4;
        QTest::newRow("save and restore password") << "7051" << false << false << "S 024 7051" << 3;
    }
    void entryCodesLogInWithTheMasterPassword() {
        QFETCH(QString, typed);
        QFETCH(bool, factory);
        QFETCH(bool, engineering);
        QFETCH(QString, sent);
        QFETCH(int, level);
        AccessFixture f;
        f.prompter.inputAnswers << typed;
        QVERIFY(f.control().EnterAndCheckPassword());
        QCOMPARE(f.prompter.shown.size(), 1);
        QCOMPARE(f.prompter.shown[0].kind, QString("password"));
        QCOMPARE(f.prompter.shown[0].text, QString("Enter Password:"));
        QCOMPARE(f.prompter.shown[0].title, QString("Q-7300View Password Entry"));
        // The order matters: the log-in is written first, and the level is then read with R 017.
        QCOMPARE(f.sim.commands(), (QStringList{sent, "R 017"}));
        QCOMPARE(f.state.FactoryMode, factory);
        QCOMPARE(f.state.EngineeringMode, engineering);
        QCOMPARE(f.state.AccessLevel, level);
        // The expected answer comes from the command sent: true for the three rows that send the
        // master password, false for the save and restore row.
        QCOMPARE(f.control().currentIsMasterPassword(), sent.endsWith("4093"));
        // The log keeps what was sent, but never the password itself.
        const QString log = f.sim.logTexts().join('\n');
        QVERIFY(log.contains("S 024 "));
        QVERIFY(!log.contains(typed));
        // An entry code differs from the password it sends, so looking for the typed text alone
        // would miss the master password in the log.
        QVERIFY(!log.contains("4093"));
    }

    // A rejected password is dropped: the gate asks again, and a later good one is kept for the run.
    void rejectedPasswordIsAskedAgain_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("unknown password") << "1111"
                                          << "S 024 1111";
        // This text goes to the meter as typed, and the log-in still counts as rejected.
        QTest::newRow("level digit 0") << "?"
                                       << "S 024 ?";
        // A cancelled box gives an empty text, which is still sent: the command then ends after
        // its blank.
        QTest::newRow("cancelled box") << ""
                                       << "S 024 ";
    }
    void rejectedPasswordIsAskedAgain() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        AccessFixture f;
        // The first answer is for the rejected attempt; the second waits for the next call of the
        // gate.
        f.prompter.inputAnswers << typed << "9264";
        f.prompter.expect("Wrong password");
        QVERIFY(!f.control().passGate());
        QCOMPARE(f.prompter.messageTexts(), QStringList{"Wrong password"});
        // A lone dash means that no password is held, which is what makes the gate ask again.
        QCOMPARE(f.state.CurrentPassword, QString("-"));
        QCOMPARE(f.sim.distinctCommands(), (QStringList{sent, "R 017"}));
        // The same state is used again, so this call shows a second box and takes the second
        // answer.
        QVERIFY(f.control().passGate());
        QCOMPARE(f.passwordBoxes(), 2);
        // Level 1 is enough to pass the gate.
        QCOMPARE(f.state.AccessLevel, 1);
        // Accepted: later gated actions go on without a box and without a log-in.
        f.sim.meter->clearTranscript();
        // The transcript was emptied just before, so an empty command list afterwards proves that
        // this call sent nothing.
        QVERIFY(f.control().passGate());
        QCOMPARE(f.passwordBoxes(), 2);
        QVERIFY(f.sim.commands().isEmpty());
    }

    // A meter that does not answer gets its own message, not the one for a wrong password, but the
    // password is dropped in the same way.
    void silentMeterDiscardsThePassword() {
        AccessFixture f;
        f.sim.meter->setSilent(true);
        f.prompter.inputAnswers << "4093";
        f.prompter.expect("No Answer Detected");
        QVERIFY(!f.control().EnterAndCheckPassword());
        QCOMPARE(f.prompter.messageTexts(), QStringList{"No Answer Detected"});
        QCOMPARE(f.prompter.shown.last().title, QString("Q-7300View"));
        QCOMPARE(f.state.CurrentPassword, QString("-"));
        // Four attempts at the log-in, no level read.
        QCOMPARE(f.sim.commands(), QStringList(4, "S 024 4093"));
    }

    // Changed codes are kept as salted hashes; the master password follows its setting.
    void changedCodesAreHashed() {
        AccessFixture f;
        SetAccessCode(f.settings, AccessCode::FactoryEntry, "1357");
        SetMasterPassword(f.settings, "9264");
        const QString stored = f.settings.value(kAccessSection, "FactoryEntryCode", QString());
        QVERIFY(!stored.contains("1357"));
        // The same code is stored under a second name. Without a salt both stored texts would be
        // equal, and anyone reading the settings could see that the codes match.
        SetAccessCode(f.settings, AccessCode::EngineeringEntry, "1357");
        QVERIFY(f.settings.value(kAccessSection, "EngineeringEntryCode", QString()) != stored); // salted

        // Once a code is changed, its default no longer opens anything, and a code that differs in
        // one digit fails too.
        QVERIFY(!IsAccessCode(f.settings, AccessCode::FactoryEntry, "2867"));
        QVERIFY(!IsAccessCode(f.settings, AccessCode::FactoryEntry, "1358"));
        QVERIFY(IsAccessCode(f.settings, AccessCode::SaveRestore, "7051")); // untouched: the default holds
        f.prompter.inputAnswers << "1357";
        QVERIFY(f.control().EnterAndCheckPassword());
        QVERIFY(f.state.FactoryMode);
        // The new factory code was typed, yet the new master password is sent: both are taken from
        // the settings at the time of entry.
        QCOMPARE(f.sim.commands().first(), QString("S 024 9264"));

        // A code written into the file by hand is compared as it stands; an empty one unlocks nothing.
        f.settings.setValue(kAccessSection, "LevelOnePassword", "4444");
        QVERIFY(IsAccessCode(f.settings, AccessCode::LevelOne, "4444"));
        f.settings.setValue(kAccessSection, "LevelOnePassword", "");
        QVERIFY(!IsAccessCode(f.settings, AccessCode::LevelOne, ""));

        // A round count edited beyond reason matches nothing, rather than keeping the box busy for minutes.
        SetAccessCode(f.settings, AccessCode::LevelOne, "1357");
        // The stored text is made of fields parted by colons, and the second one is the round
        // count. Only that field is changed below; the others stay as they were stored.
        QStringList parts = f.settings.value(kAccessSection, "LevelOnePassword", QString()).split(':');
        // The untouched entry must match first, so that the failures below come from the changed
        // count alone.
        QVERIFY(IsAccessCode(f.settings, AccessCode::LevelOne, "1357"));
        // Two counts are too large, then come zero, a negative number and a text that is no
        // number.
        for (const char* rounds : {"2000000000", "1000001", "0", "-5", "x"}) {
            parts[1] = rounds;
            f.settings.setValue(kAccessSection, "LevelOnePassword", parts.join(':'));
            QVERIFY2(!IsAccessCode(f.settings, AccessCode::LevelOne, "1357"), rounds);
        }
    }
};

// Runs with an application object but no windows, as the prompter answers in place of real boxes.
QTEST_GUILESS_MAIN(AccessControlTest)
#include "test_access_control.moc"

// The tests' prompter fails a test on a box the test did not expect; here its judgement is checked on each
// way a box can be expected or not, before the prompter goes (so this test itself stays whole).
#include "support/scripted_prompter.h"

#include <QTest>

#include <functional>
#include <tuple>

namespace {
using Step = std::function<void(ScriptedPrompter&)>;
} // namespace

class ScriptedPrompterTest : public QObject {
    Q_OBJECT

private slots:
    void boxesAreJudgedByTheScript_data() {
        QTest::addColumn<Step>("script");
        QTest::addColumn<Step>("program");
        QTest::addColumn<QString>("violations");
        const Step nothing = [](ScriptedPrompter&) {};
        const Step warns = [](ScriptedPrompter& p) {
            p.message("Disk full", "Q-7300View", PromptButtons::Ok, PromptIcon::None);
        };
        const Step asks = [](ScriptedPrompter& p) { std::ignore = p.input("Enter Value", "Q-7300View", {}); };

        QTest::newRow("no box, none expected") << nothing << nothing << QString();
        QTest::newRow("a surprise message") << nothing << warns << "unexpected box: Disk full";
        QTest::newRow("an input box nobody answers") << nothing << asks << "unexpected box: Enter Value";
        QTest::newRow("expected by its text")
            << Step([](ScriptedPrompter& p) { p.expect("Disk full"); }) << warns << QString();
        QTest::newRow("expected by an answer of its kind")
            << Step([](ScriptedPrompter& p) { p.messageAnswers << PromptAnswer::Ok; }) << warns << QString();
        QTest::newRow("an answer of another kind does not cover it")
            << Step([](ScriptedPrompter& p) { p.inputAnswers << "5"; }) << warns
            << "unexpected box: Disk full";
        QTest::newRow("an expected box that never shows")
            << Step([](ScriptedPrompter& p) { p.expect("Saved."); }) << nothing
            << "expected box never shown: Saved.";
        QTest::newRow("texts in their order")
            << Step([](ScriptedPrompter& p) {
                   p.expect("Saved.");
                   p.expect("Disk full");
               })
            << warns
            << "unexpected box: Disk full\nexpected box never shown: Saved.\nexpected box never "
               "shown: Disk full";
        QTest::newRow("a test that looks at the boxes itself")
            << Step([](ScriptedPrompter& p) { p.acceptAnyBox(); }) << warns << QString();
    }
    void boxesAreJudgedByTheScript() {
        QFETCH(Step, script);
        QFETCH(Step, program);
        ScriptedPrompter prompter;
        script(prompter);
        program(prompter);
        const QString violations = prompter.strictViolations();
        prompter.acceptAnyBox(); // what it found is this test's to judge, not a failure of its own
        QTEST(violations, "violations");
    }
};

QTEST_GUILESS_MAIN(ScriptedPrompterTest)
#include "test_scripted_prompter.moc"

// The prompter a person sees: each box answered by a click, as a person would, gives the answer clicked.
#include "platform/dialog_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The test data table carries values as QVariant, so both enums have to be known to the meta-type
// system.
Q_DECLARE_METATYPE(PromptButtons)
Q_DECLARE_METATYPE(PromptAnswer)

class DialogPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void answerIsTheButtonClicked_data() {
        QTest::addColumn<PromptButtons>("buttons");
        // A plain int, because 0 has to stand for a key press and not for a button.
        QTest::addColumn<int>("clicked"); // a QMessageBox::StandardButton; 0: Escape
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("OK") << PromptButtons::Ok << int(QMessageBox::Ok) << PromptAnswer::Ok;
        QTest::newRow("OK of OK/Cancel")
            << PromptButtons::OkCancel << int(QMessageBox::Ok) << PromptAnswer::Ok;
        QTest::newRow("Cancel") << PromptButtons::OkCancel << int(QMessageBox::Cancel)
                                << PromptAnswer::Cancel;
        QTest::newRow("Escape on OK/Cancel") << PromptButtons::OkCancel << 0 << PromptAnswer::Cancel;
        QTest::newRow("Yes") << PromptButtons::YesNo << int(QMessageBox::Yes) << PromptAnswer::Yes;
        QTest::newRow("No") << PromptButtons::YesNo << int(QMessageBox::No) << PromptAnswer::No;
    }
    void answerIsTheButtonClicked() {
        QFETCH(PromptButtons, buttons);
        QFETCH(int, clicked);
        QString shown;
        QTimer answer;
        // message() does not return until the box is answered, so the click has to come from a
        // timer that runs inside the box's own event loop. It fires every 10 ms and does nothing
        // until the box is up.
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that no later timeout answers again. The text is also
            // taken first, while the box is sure to exist.
            answer.stop();
            shown = box->text();
            if (clicked == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(clicked))->click();
        });
        answer.start(10);
        DialogPrompter prompter;
        // QTEST compares with the data column named "answer", not with the timer of that name.
        QTEST(prompter.message("Go on?", "Q-7300View", buttons, PromptIcon::None), "answer");
        // Also shows that the box really appeared, since only the timer's function sets this text.
        QCOMPARE(shown, QString("Go on?"));
    }

    // The chooser gets the proposed path and its result is handed back as it is, so the test needs
    // no real file dialog.
    void fileChoiceGoesToTheDialogHandedIn() {
        DialogPrompter prompter;
        QString proposed;
        prompter.setFileChooser([&](const QString& path) {
            proposed = path;
            return QStringLiteral("/data/config.txt");
        });
        QCOMPARE(prompter.chooseFile("/home/u/config.txt"), QString("/data/config.txt"));
        QCOMPARE(proposed, QString("/home/u/config.txt"));
    }
};

// Message boxes are widgets and need a full QApplication, unlike the office tests.
QTEST_MAIN(DialogPrompterTest)
#include "test_dialog_prompter.moc"

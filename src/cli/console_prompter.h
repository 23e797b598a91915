#pragma once

#include "platform/prompter.h"

#include <QString>

class CtlOutput;

// The prompter of a run without a display: nobody is there to answer, so every message goes to standard
// error and every question gets the answer the command line chose up front (--yes, the password source,
// the file named).
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(CtlOutput& output) : output_(output) {}

    // Whether questions are answered Ok / Yes (otherwise Cancel / No).
    void setAnswerYes(bool yes) { answerYes_ = yes; }
    void setPassword(const QString& password) { password_ = password; }
    void setChosenFile(const QString& path) { chosenFile_ = path; }
    // How many messages told something (with only an OK to press) rather than asked.
    int toldCount() const { return told_; }

    PromptAnswer message(const QString& text, const QString& title, PromptButtons buttons = PromptButtons::Ok,
                         PromptIcon icon = PromptIcon::None) override;
    QString input(const QString& prompt, const QString& title,
                  const QString& defaultText = QString()) override;
    QString password(const QString& prompt, const QString& title) override;
    QString chooseFile(const QString& proposed) override;

private:
    CtlOutput& output_;
    bool answerYes_ = false;
    QString password_;
    QString chosenFile_;
    int told_ = 0;
};

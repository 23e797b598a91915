#include "cli/console_prompter.h"

#include "cli/ctl_output.h"

PromptAnswer ConsolePrompter::message(const QString& text, const QString&, PromptButtons buttons,
                                      PromptIcon) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown_ << plain;
    output_.error(plain);
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answerYes_ ? PromptAnswer::Ok : PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return answerYes_ ? PromptAnswer::Yes : PromptAnswer::No;
    }
    return PromptAnswer::Cancel;
}

// No one types: an input box is cancelled, as the classic box reports it.
QString ConsolePrompter::input(const QString&, const QString&, const QString&) {
    return QString();
}

QString ConsolePrompter::password(const QString&, const QString&) {
    return password_;
}

QString ConsolePrompter::chooseFile(const QString&) {
    return chosenFile_;
}

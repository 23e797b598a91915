#include "cli/console_prompter.h"

#include "cli/ctl_output.h"

PromptAnswer ConsolePrompter::message(const QString& text, const QString&, PromptButtons buttons,
                                      PromptIcon) {
    if (buttons == PromptButtons::Ok) {
        ++told_;
        output_.error(text);
        return PromptAnswer::Ok;
    }
    // A question answered up front is a note of what was decided, not an error.
    output_.progress(text + (answerYes_ ? QStringLiteral(" [yes]") : QStringLiteral(" [no]")));
    if (buttons == PromptButtons::OkCancel)
        return answerYes_ ? PromptAnswer::Ok : PromptAnswer::Cancel;
    return answerYes_ ? PromptAnswer::Yes : PromptAnswer::No;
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

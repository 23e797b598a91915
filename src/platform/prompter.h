#pragma once

#include <QString>

// The title of most of the program's message boxes.
inline const QString kAppTitle = QStringLiteral("Q-7300View");

enum class PromptButtons { Ok, OkCancel, YesNo };
enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every modal message, input and password box and every file choice of the program goes through this
// seam, with its exact text, title, buttons and icon, so tests can answer them and read what was shown.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer message(const QString& text, const QString& title,
                                 PromptButtons buttons = PromptButtons::Ok,
                                 PromptIcon icon = PromptIcon::None) = 0;
    // An input box: the text typed, or an empty text when the user cancelled (as the classic input box).
    // An empty title leaves the box with the program's name.
    virtual QString input(const QString& prompt, const QString& title,
                          const QString& defaultText = QString()) = 0;
    // As input(), but what is typed is masked.
    virtual QString password(const QString& prompt, const QString& title) = 0;
    // The file name dialog, opened on the proposed path: the complete path chosen, or an empty text when
    // the user cancelled.
    virtual QString chooseFile(const QString& proposed) = 0;
};

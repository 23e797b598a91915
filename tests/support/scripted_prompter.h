#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers every box from a script and records what was shown. Made strict by expect(), it also holds the
// program to its word: every box must be one that was expected, in order, and every expected one must show.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "input", "password" or "file"
        QString text; // a file choice: the path proposed
        QString title;
        PromptButtons buttons = PromptButtons::Ok;
        PromptIcon icon = PromptIcon::None;
        QString defaultText;
    };

    QList<Shown> shown;
    QList<PromptAnswer> messageAnswers; // taken in order; Ok (or Yes for Yes/No) when empty
    QStringList inputAnswers;           // taken in order; empty (cancelled) when none left
    QStringList fileAnswers;            // file choices, taken in order; empty (cancelled) when none left

    // The next box must show this text (a message's text, an input or password box's prompt, the path a
    // file choice proposes).
    void expect(const QString& text) {
        strict_ = true;
        expected_ << text;
    }
    // Strict without expecting anything: no box may show at all.
    void expectNothing() { strict_ = true; }
    // Empty when the strict script held; otherwise what went wrong, for the test's failure message.
    QString strictViolations() const {
        QStringList problems;
        for (const QString& text : unexpected_)
            problems << QStringLiteral("unexpected box: ") + text;
        for (const QString& text : expected_)
            problems << QStringLiteral("expected box never shown: ") + text;
        return problems.join(QLatin1Char('\n'));
    }

    PromptAnswer message(const QString& text, const QString& title, PromptButtons buttons,
                         PromptIcon icon) override {
        shown.append({QStringLiteral("message"), text, title, buttons, icon, QString()});
        check(text);
        if (!messageAnswers.isEmpty())
            return messageAnswers.takeFirst();
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override {
        shown.append(
            {QStringLiteral("input"), prompt, title, PromptButtons::OkCancel, PromptIcon::None, defaultText});
        check(prompt);
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    QString password(const QString& prompt, const QString& title) override {
        shown.append({QStringLiteral("password"), prompt, title, PromptButtons::OkCancel, PromptIcon::None,
                      QString()});
        check(prompt);
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }

    QString chooseFile(const QString& proposed) override {
        shown.append({QStringLiteral("file"), proposed, QString(), PromptButtons::OkCancel, PromptIcon::None,
                      proposed});
        check(proposed);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Shown& s : shown)
            if (s.kind == QLatin1String("message"))
                texts << s.text;
        return texts;
    }

private:
    void check(const QString& text) {
        if (!strict_)
            return;
        if (!expected_.isEmpty() && expected_.first() == text)
            expected_.removeFirst();
        else
            unexpected_ << text;
    }

    bool strict_ = false;
    QStringList expected_;
    QStringList unexpected_;
};

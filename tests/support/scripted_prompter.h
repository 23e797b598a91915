#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

// Answers every box from a script and records what was shown, and holds the program to its word: a box
// must be one the test expected, by its text (in order) or by an answer scripted for a box of its kind, and
// every expected text must show. A box the test did not script fails the test when the prompter goes, so a
// surprise message cannot pass unseen.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() = default;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;
    ~ScriptedPrompter() override {
        // A test that already failed has said what went wrong; the boxes it never reached would only add
        // noise.
        if (!strict_ || !QTest::currentTestFunction() || QTest::currentTestFailed())
            return;
        const QString problems = strictViolations();
        if (!problems.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("message boxes not as scripted:\n") + problems), __FILE__,
                         __LINE__);
    }

    struct Shown {
        QString kind; // "message", "input", "password" or "file"
        QString text; // a file choice: the path proposed
        QString title;
        PromptButtons buttons = PromptButtons::Ok;
        PromptIcon icon = PromptIcon::None;
        QString defaultText;
    };

    QList<Shown> shown;
    // Each answer stands for one box of its kind, taken in order.
    QList<PromptAnswer> messageAnswers; // Ok (or Yes for Yes/No) when none is left
    QStringList inputAnswers;           // input and password boxes; empty (cancelled) when none is left
    QStringList fileAnswers;            // file choices; empty (cancelled) when none is left

    // The next box must show this text (a message's text, an input or password box's prompt, the path a
    // file choice proposes).
    void expect(const QString& text) { expected_ << text; }
    // For a test that looks at the boxes itself (through shown) and answers whatever shows: no box is a
    // surprise to it.
    void acceptAnyBox() { strict_ = false; }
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
        check(text, !messageAnswers.isEmpty());
        if (!messageAnswers.isEmpty())
            return messageAnswers.takeFirst();
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override {
        shown.append(
            {QStringLiteral("input"), prompt, title, PromptButtons::OkCancel, PromptIcon::None, defaultText});
        check(prompt, !inputAnswers.isEmpty());
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    QString password(const QString& prompt, const QString& title) override {
        shown.append({QStringLiteral("password"), prompt, title, PromptButtons::OkCancel, PromptIcon::None,
                      QString()});
        check(prompt, !inputAnswers.isEmpty());
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }

    QString chooseFile(const QString& proposed) override {
        shown.append({QStringLiteral("file"), proposed, QString(), PromptButtons::OkCancel, PromptIcon::None,
                      proposed});
        check(proposed, !fileAnswers.isEmpty());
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
    void check(const QString& text, bool answerScripted) {
        if (!strict_)
            return;
        if (!expected_.isEmpty() && expected_.first() == text)
            expected_.removeFirst();
        else if (!answerScripted)
            unexpected_ << text;
    }

    bool strict_ = true;
    QStringList expected_;
    QStringList unexpected_;
};

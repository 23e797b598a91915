#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers every box from a script and records what was shown.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "input" or "password"
        QString text;
        QString title;
        PromptButtons buttons = PromptButtons::Ok;
        PromptIcon icon = PromptIcon::None;
        QString defaultText;
    };

    QList<Shown> shown;
    QList<PromptAnswer> messageAnswers; // taken in order; Ok (or Yes for Yes/No) when empty
    QStringList inputAnswers;           // taken in order; empty (cancelled) when none left

    PromptAnswer message(const QString& text, const QString& title, PromptButtons buttons,
                         PromptIcon icon) override {
        shown.append({QStringLiteral("message"), text, title, buttons, icon, QString()});
        if (!messageAnswers.isEmpty())
            return messageAnswers.takeFirst();
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override {
        shown.append(
            {QStringLiteral("input"), prompt, title, PromptButtons::OkCancel, PromptIcon::None, defaultText});
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    QString password(const QString& prompt, const QString& title) override {
        shown.append({QStringLiteral("password"), prompt, title, PromptButtons::OkCancel, PromptIcon::None,
                      QString()});
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Shown& s : shown)
            if (s.kind == QLatin1String("message"))
                texts << s.text;
        return texts;
    }
};

#pragma once

#include "platform/prompter.h"

class QWidget;

// The prompter a person sees: Qt's message and input boxes.
class DialogPrompter : public Prompter {
public:
    explicit DialogPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    PromptAnswer message(const QString& text, const QString& title, PromptButtons buttons,
                         PromptIcon icon) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString password(const QString& prompt, const QString& title) override;

private:
    QWidget* parent_;
};

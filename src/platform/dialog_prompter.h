#pragma once

#include "platform/prompter.h"

#include <functional>
#include <utility>

class QWidget;

// The prompter a person sees: Qt's message and input boxes, and the program's file name dialog.
class DialogPrompter : public Prompter {
public:
    // The file name dialog lives above this layer; whoever assembles the program hands it in.
    using FileChooser = std::function<QString(const QString& proposed)>;

    explicit DialogPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    PromptAnswer message(const QString& text, const QString& title, PromptButtons buttons,
                         PromptIcon icon) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString password(const QString& prompt, const QString& title) override;
    // The dialog handed in; without one, Qt's own file dialog.
    QString chooseFile(const QString& proposed) override;

    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

private:
    QWidget* parent_;
    FileChooser fileChooser_;
};

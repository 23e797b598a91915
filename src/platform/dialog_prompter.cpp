#include "platform/dialog_prompter.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

PromptAnswer DialogPrompter::message(const QString& text, const QString& title, PromptButtons buttons,
                                     PromptIcon icon) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        // Closing a Yes/No box without choosing counts as No, an OK/Cancel box as Cancel.
        if (buttons == PromptButtons::YesNo)
            return box.clickedButton() == box.button(QMessageBox::Yes) ? PromptAnswer::Yes : PromptAnswer::No;
        return buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel : PromptAnswer::Ok;
    }
}

namespace {

// The typed text, or an empty one when the box was cancelled. The text box is named by its prompt, so a
// screen reader says what it asks for.
QString AskForText(QWidget* parent, const QString& title, const QString& prompt, QLineEdit::EchoMode echo,
                   const QString& defaultText) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(defaultText);
    if (auto* box = dialog.findChild<QLineEdit*>())
        box->setAccessibleName(prompt.trimmed().remove(QRegularExpression(QStringLiteral("[:?]$"))));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

} // namespace

QString DialogPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
    // A box without a title of its own carries the program's name.
    const QString shownTitle = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    return AskForText(parent_, shownTitle, prompt, QLineEdit::Normal, defaultText);
}

QString DialogPrompter::password(const QString& prompt, const QString& title) {
    return AskForText(parent_, title, prompt, QLineEdit::Password, QString());
}

QString DialogPrompter::chooseFile(const QString& proposed) {
    if (fileChooser_)
        return fileChooser_(proposed);
    // The file is checked and perhaps replaced by the caller, which asks its own question first.
    return QFileDialog::getSaveFileName(parent_, QStringLiteral("Enter or Select filename"), proposed,
                                        QString(), nullptr, QFileDialog::DontConfirmOverwrite);
}

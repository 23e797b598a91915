#pragma once

#include <QWidget>

class QKeyEvent;
class QPlainTextEdit;

// A reference list of the meter's error codes: read-only, closed (hidden, to be shown again as it was) by
// Exit or Escape.
class Form_error_list : public QWidget {
    Q_OBJECT
public:
    explicit Form_error_list(QWidget* parent = nullptr);

    // The list as the text box holds it, one code a line, each ended by CR LF.
    static QString ErrorListText();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_;
};

#pragma once

#include <QWidget>

class QPlainTextEdit;

// A reference list of the meter's error codes.
class Form_error_list : public QWidget {
    Q_OBJECT
public:
    explicit Form_error_list(QWidget* parent = nullptr);

    // The list as the text box holds it, one code a line, each ended by CR LF.
    static QString ErrorListText();

private:
    QPlainTextEdit* text_;
};

#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// The zero verification log in clear, one run per line in fixed columns. The log is read once, when the
// window loads; later runs show in the next viewer.
class Form_valix_log : public QWidget {
    Q_OBJECT
public:
    explicit Form_valix_log(QWidget* parent = nullptr);

    // Reads the log at path and shows it.
    void load(const QString& path);

    static constexpr const char* kNoLogText = "No Zero Check Log File Found";

private:
    QPlainTextEdit* textLog_ = nullptr;
};

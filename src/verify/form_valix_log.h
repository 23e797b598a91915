#pragma once

#include <QSemaphore>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

// The zero verification log in clear, one run per line in fixed columns. The log is read once, when the
// window loads; later runs show in the next viewer. It is read on a thread of its own, a piece at a time,
// and shown as it comes, so a long or damaged log neither freezes the program nor takes its memory; a
// progress bar and Stop reading show while it reads.
class Form_valix_log : public QWidget {
    Q_OBJECT
public:
    explicit Form_valix_log(QWidget* parent = nullptr);
    ~Form_valix_log() override;

    // Starts reading the log at path and showing it.
    void load(const QString& path);
    // Whether the log is still being read.
    bool loading() const { return reader_ != nullptr; }

    static constexpr const char* kNoLogText = "No Zero Check Log File Found";

signals:
    void loaded(); // the whole log is shown, or its reading was stopped

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showLines(const QStringList& rows, int permille);
    void finishReading(bool stopped);
    void stopReading();

    QPlainTextEdit* textLog_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* state_ = nullptr;
    QThread* reader_ = nullptr;
    // Shared with the reading thread: a stop asked for, and room for the pieces not yet shown, so the
    // reading never runs far ahead of the window.
    struct Handoff {
        std::atomic<bool> stop{false};
        QSemaphore room{2};
    };
    std::shared_ptr<Handoff> handoff_;
    bool anyShown_ = false;
};

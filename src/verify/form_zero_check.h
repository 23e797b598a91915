#pragma once

#include "verify/form_valix_log.h"
#include "verify/zero_verification.h"

#include <QPointer>
#include <QWidget>

struct AppContext;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The zero verification window: who runs the check, the meter's tag and a comment, the run with its
// countdown and verdict, the log viewer, and where the log is kept. While a run is in progress the verify
// button aborts it and the window cannot be closed or left, so a run always ends judged and logged.
class Form_Zero_check : public QWidget {
    Q_OBJECT
public:
    explicit Form_Zero_check(AppContext& context, QWidget* parent = nullptr);
    ~Form_Zero_check() override;

    // Reads the log's path from the settings and clears the verdict.
    void load();

    // One complete run, or, while one is in progress, its abort.
    void Zero_Check_Verify();

    // The program is ending: a run in progress stops at once, unjudged.
    void stopRun();

    // The certificate of the meter's latest logged run, as a PDF beside the log.
    void makeCertificate();

    Form_valix_log* logViewer() const { return logViewer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QLineEdit* freeTextBox(const QString& frameName, const QString& title, const QString& boxName);
    // The refusal of the first free text the log cannot hold; empty when it holds them all.
    QString freeTextRefusal() const;
    void logClicked();
    void filenameClicked();
    void exitClicked();
    // While a run or the certificate is in progress, the window cannot be left and nothing else starts.
    void setBusy(bool busy);
    void setRunning(bool running);
    void showProgress(int countdown, double drift);
    void showResult(const ZeroRunResult& result);

    AppContext& ctx_;
    bool running_ = false;
    bool makingCertificate_ = false;
    ZeroRunControl control_ = ZeroRunControl::Continue;
    QPointer<Form_valix_log> logViewer_;

    QLineEdit* textPerformedBy_ = nullptr;
    QLineEdit* textMeterTag_ = nullptr;
    QLineEdit* textComments_ = nullptr;
    QPushButton* commandVerify_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* labelResult_ = nullptr;
    QPushButton* commandLog_ = nullptr;
    QPushButton* commandCertificate_ = nullptr;
    QLineEdit* textLogFilename_ = nullptr;
    QPushButton* commandFilename_ = nullptr;
    QPushButton* commandExit_ = nullptr;
};

#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

struct AppContext;
class QLabel;
class QProgressBar;
class QPushButton;
class form_unit_select1;

// The configuration window's Save Config, Recall Config, Reset Total and Reset CRC buttons: it asks the
// questions, runs the backup procedures (config_backup) and shows their progress in the window's
// progress label and bar. The window owns it and asks it, before closing, whether its work has ended.
class ConfigBackupButtons : public QObject {
    Q_OBJECT
public:
    // placeProgress lays the progress label and bar out again once the label's text has changed.
    ConfigBackupButtons(AppContext& context, form_unit_select1& window, QLabel* progressLabel,
                        QProgressBar* progressBar, std::function<void()> placeProgress);

    static constexpr int kProgressStepMs = 50;

    // A save, restore or reset is running (perhaps waiting for the user's answer).
    bool busy() const { return busy_; }

    // Reads the configuration for the meter's records, as found (foundUid empty) or as left after the
    // as-found record foundUid, showing its progress; the record's uid, empty when none was kept.
    QString keepConfiguration(const QString& kind, const QString& foundUid = QString());

signals:
    // A step of a save or restore has been shown in the progress label and bar: its text, the steps done
    // and the number of steps.
    void progressShown(const QString& text, int done, int count);

private:
    class Running;

    void saveClicked();
    void recallClicked();
    void resetTotalClicked();
    void resetCrcClicked();
    void showProgress(const QString& text, int done, int count);
    void hideProgress();

    AppContext& ctx_;
    form_unit_select1& window_;
    QLabel* progressLabel_;
    QProgressBar* progressBar_;
    std::function<void()> placeProgress_;
    QList<QPushButton*> buttons_;
    QElapsedTimer sinceShown_; // since the progress last changed
    bool busy_ = false;
};

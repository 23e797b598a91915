#include "config/form_unit_select1_backup.h"

#include "config/config_backup.h"
#include "config/config_meter.h"
#include "config/config_records.h"
#include "config/form_unit_select1.h"
#include "config/save_param_list.h"
#include "context/app_context.h"
#include "context/meter_session.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/widget_busy_pointer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

// The normal pointer while the user answers a question in the middle of a long job.
class NormalPointer {
public:
    NormalPointer() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalPointer() { QApplication::restoreOverrideCursor(); }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;
};

} // namespace

// One job of these buttons at a time: while it runs (its waits let clicks through) the four buttons are
// disabled, so a second save or a reset cannot start in the middle of a restore, and the window knows not
// to close.
class ConfigBackupButtons::Running {
public:
    explicit Running(ConfigBackupButtons& owner) : owner_(owner) {
        owner_.busy_ = true;
        for (QPushButton* button : owner_.buttons_)
            button->setEnabled(false);
    }
    ~Running() {
        for (QPushButton* button : owner_.buttons_)
            button->setEnabled(true);
        owner_.busy_ = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    ConfigBackupButtons& owner_;
};

ConfigBackupButtons::ConfigBackupButtons(AppContext& context, form_unit_select1& window,
                                         QLabel* progressLabel, QProgressBar* progressBar,
                                         std::function<void()> placeProgress)
    : QObject(&window), ctx_(context), window_(window), progressLabel_(progressLabel),
      progressBar_(progressBar), placeProgress_(std::move(placeProgress)) {
    setObjectName(QStringLiteral("ConfigBackupButtons"));
    const std::pair<const char*, void (ConfigBackupButtons::*)()> actions[] = {
        {"Command_save_cfg", &ConfigBackupButtons::saveClicked},
        {"Command_recall_cfg", &ConfigBackupButtons::recallClicked},
        {"Command_reset_total", &ConfigBackupButtons::resetTotalClicked},
        {"Command_Set_Database_CRC", &ConfigBackupButtons::resetCrcClicked}};
    for (const auto& [name, action] : actions) {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        Q_ASSERT(button);
        buttons_ << button;
        connect(button, &QPushButton::clicked, this, action);
    }
}

QString ConfigBackupButtons::keepConfiguration(const QString& kind, const QString& foundUid) {
    if (!ctx_.records.inUse())
        return QString();
    Running running(*this);
    const QString list = window_.saveParamList().isEmpty() ? BuildSaveParamList() : window_.saveParamList();
    BusyPointer hourglass;
    const QString uid = KeepConfigurationRecord(
        ctx_, ConfigMeter::from(ctx_, QStringLiteral("configuration window")), kind, SplitSaveParamList(list),
        [this](int index, int count, const QString& number) {
            showProgress(QStringLiteral("Reading parm ") + number + QStringLiteral(" for the records"), index,
                         count);
        },
        foundUid);
    hideProgress();
    return uid;
}

void ConfigBackupButtons::saveClicked() {
    if (busy_)
        return;
    Running running(*this);
    Prompter& prompter = ctx_.prompter;
    const QString path = prompter.chooseFile(BackupChooserPath(ctx_.settings, prompter));
    if (path.isEmpty() || !ConfirmBackupSave(path, prompter))
        return;
    const QString list = window_.saveParamList().isEmpty() ? BuildSaveParamList() : window_.saveParamList();
    BackupSaveResult result;
    {
        BusyPointer hourglass;
        result = SaveConfigBackup(
            ConfigMeter::from(ctx_, QStringLiteral("configuration window")), path, SplitSaveParamList(list),
            [this](int index, int count, const QString& number) {
                showProgress(QStringLiteral("Saving parm ") + number + QStringLiteral(" ...."), index, count);
            });
        KeepBackupRecord(ctx_, path, result);
        hideProgress();
    }
    // Written only when it changes: each write puts the whole settings file on the disk.
    if (result.written() && ctx_.settings.value(kConfigurationSection, kBackupFilenameKey, QString()) != path)
        ctx_.settings.setValue(kConfigurationSection, kBackupFilenameKey, path);
    const QString report = BackupSaveReport(result, path);
    if (!report.isEmpty())
        prompter.message(report, kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
}

void ConfigBackupButtons::recallClicked() {
    if (busy_)
        return;
    Running running(*this);
    Prompter& prompter = ctx_.prompter;
    const QString path = prompter.chooseFile(BackupChooserPath(ctx_.settings, prompter));
    if (path.isEmpty())
        return;
    if (prompter.message(RecallQuestion(path), kAppTitle, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    const QString list = window_.saveParamList().isEmpty() ? BuildSaveParamList() : window_.saveParamList();
    const BackupFileCheck file = CheckBackupFile(path, SplitSaveParamList(list));
    if (!file.ok()) {
        prompter.message(BackupFileError(file, path), kAppTitle, PromptButtons::Ok);
        return;
    }

    // The window's live values pause, so the restore has the meter to itself; the main window stays paused
    // as long as the configuration window is open anyway.
    auto* pageTimer = window_.findChild<QTimer*>(QStringLiteral("Timer_page_update"));
    pageTimer->stop();
    const QString foundUid = keepConfiguration(RecordKind::ConfigurationFound);
    {
        BusyPointer hourglass;
        window_.EnableWaitFlashMessage(1000, 500);
        pageTimer->stop();
        const RestoreResult restored = RestoreConfigBackup(
            ConfigMeter::from(ctx_, QStringLiteral("configuration window")), file.lines,
            [this](int index, int count, const QString& line) {
                showProgress(QStringLiteral("Downloading parm: ") + line, index, count);
            },
            [&prompter](const QString& line, const QString& lastReply) {
                NormalPointer pointer;
                return prompter.message(RestoreMismatchText(line, lastReply), kAppTitle,
                                        PromptButtons::OkCancel) == PromptAnswer::Cancel
                           ? MismatchChoice::Stop
                           : MismatchChoice::Continue;
            });
        KeepRestoreRecord(ctx_, path, restored);
        FinishWriteRecords(ctx_);
        hideProgress();
        window_.DisableWaitFlashMessage();
        window_.UpdateCfgScreen();
    }
    if (!foundUid.isEmpty())
        keepConfiguration(RecordKind::ConfigurationLeft, foundUid);
    pageTimer->start();
}

void ConfigBackupButtons::resetTotalClicked() {
    if (busy_)
        return;
    Running running(*this);
    if (!ResetTotal(ctx_.link, WriteRecording::from(ctx_, QStringLiteral("configuration window"))))
        ctx_.prompter.message(QStringLiteral("No response detected"), kAppTitle, PromptButtons::Ok);
}

void ConfigBackupButtons::resetCrcClicked() {
    if (busy_)
        return;
    Running running(*this);
    if (ctx_.prompter.message(kResetCrcQuestion, kAppTitle, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    if (!ResetCrc(ConfigMeter::from(ctx_, QStringLiteral("configuration window"))))
        ctx_.prompter.message(QStringLiteral("No response detected"), kAppTitle, PromptButtons::Ok);
}

void ConfigBackupButtons::showProgress(const QString& text, int done, int count) {
    // A save reads a parameter every few milliseconds, faster than anyone follows, and every change of the
    // label or the bar costs a repaint: they follow at most every kProgressStepMs, and always show the
    // first and the last step.
    const bool first = progressLabel_->isHidden();
    if (!first && done + 1 < count && sinceShown_.isValid() && sinceShown_.elapsed() < kProgressStepMs)
        return;
    sinceShown_.start();
    progressLabel_->setText(text);
    // Laid out again only when the text needs another size: moving the pair repaints what lies behind.
    if (first || progressLabel_->sizeHint() != progressLabel_->size()) {
        progressLabel_->show();
        progressBar_->show();
        placeProgress_();
    }
    progressBar_->setRange(0, count);
    progressBar_->setValue(done);
    emit progressShown(text, done, count);
}

void ConfigBackupButtons::hideProgress() {
    progressLabel_->hide();
    progressBar_->hide();
    progressBar_->reset(); // the next job starts from an empty bar
    placeProgress_();
}

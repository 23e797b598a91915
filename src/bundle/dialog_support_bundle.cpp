/*
 * Runs the whole dialogue for saving a support bundle in one blocking call: file choice, gathering
 * under a progress window, writing, and a closing message. An empty path from the file choice ends
 * it before the meter is read or a file is made.
 */
#include "bundle/dialog_support_bundle.h"

#include "bundle/support_bundle.h"
#include "context/app_context.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "verify/zero_certificate.h"

#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

const QString kTitle = QStringLiteral("Support bundle");

} // namespace

void SaveSupportBundle(AppContext& context, QWidget* parent, const QString& settingsPath) {
    // With serial number 12345 the proposed name is q7300-support-12345-, the day and .zip; with
    // no serial number known yet, the number and its dash both drop out.
    const QString name =
        QStringLiteral("q7300-support-%1%2.zip")
            .arg(context.writes.serial.isEmpty() ? QString() : FileNameSafe(context.writes.serial) + u'-',
                 context.clock.now().toString(QStringLiteral("yyyy-MM-dd")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = context.prompter.chooseFile(QDir(folder).filePath(name));
    if (path.isEmpty())
        return;
    // The null button text leaves out a cancel button, and the range 0 to 0 shows a busy bar until
    // the first parameter is reported and brings the real count.
    QProgressDialog progress(QStringLiteral("Gathering the support bundle..."), QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("supportBundleProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    SupportBundleOptions options;
    options.settingsPath = settingsPath;
    options.progress = [&progress](int done, int count) {
        progress.setMaximum(count);
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("Reading the configuration (%1 of %2)...").arg(done).arg(count));
    };
    const FileWriteResult written = WriteSupportBundle(path, GatherSupportBundle(context, options));
    progress.close();
    if (!written) {
        context.prompter.message(QStringLiteral("The support bundle could not be written: ") + written.error,
                                 kTitle, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    context.prompter.message(
        QStringLiteral("The support bundle was written to %1.").arg(QDir::toNativeSeparators(path)), kTitle,
        PromptButtons::Ok, PromptIcon::Information);
}

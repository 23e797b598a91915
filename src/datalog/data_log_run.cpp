/*
 * Runs a data log from start to stop on three timers: one refreshes the values from the meter, one
 * ticks each second towards the next sample, one saves the workbook. start checks the settings,
 * and the first tick that passes its guards opens the workbook; each sample then goes to the
 * workbook and the text log alike. Selection, values and the logging flag are in DataLogShared,
 * where windows can change them between ticks. The workbook works on a thread of its own and its
 * reports are queued back to this object.
 */
#include "datalog/data_log_run.h"

#include "context/app_context.h"
#include "datalog/data_log_format.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "util/folder_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Q-7300View");

} // namespace

DataLogRun::DataLogRun(DataLogShared& shared, Seams seams, QObject* parent)
    : QObject(parent), shared_(shared), seams_(std::move(seams)) {
    // The countdown in tick loses one per tick and is set in seconds, so this interval must stay
    // at one second.
    tickTimer_.setInterval(1000);
    saveTimer_.setInterval(30'000);
    readTimer_.setInterval(1000);
    connect(&tickTimer_, &QTimer::timeout, this, &DataLogRun::tick);
    connect(&saveTimer_, &QTimer::timeout, this, &DataLogRun::save);
    connect(&readTimer_, &QTimer::timeout, this, [this] {
        // Asked at every timeout, so setWindowReads takes effect in the middle of a run.
        if (!windowReads_)
            readValues();
    });
}

DataLogRun::~DataLogRun() {
    // Reports queued while the workbook finishes are not delivered, because Qt drops events posted
    // to a destroyed object. A caller that wants them shown calls waitForWorkbook first.
    stop();
    workbook_.reset(); // finishes the last save and the close
}

bool DataLogRun::start(const QString& fileName, int sampleSeconds) {
    if (shared_.LoggingOn)
        return true;
    if (!checksPass(fileName, sampleSeconds))
        return false;
    sampleSeconds_ = sampleSeconds;
    shared_.LogFileName = fileName;
    shared_.LoggingOn = true;
    workbookStarted_ = false;
    tickTimer_.start();
    saveTimer_.start();
    readTimer_.start();
    emit loggingChanged(true);
    // The first sample is taken at once: with no window reading, it would otherwise hold no value at all.
    if (!windowReads_)
        readValues();
    tick();
    // Not simply true: the tick above may ask about overwriting a file, and a refusal ends the run
    // at once.
    return shared_.LoggingOn;
}

bool DataLogRun::checksPass(const QString& fileName, int sampleSeconds) {
    Prompter& prompter = seams_.prompter;
    if (shared_.LogSelection.isEmpty()) {
        prompter.message(QStringLiteral("Please choose at least one parameter to log"),
                         QStringLiteral("Note"), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    // With an interval of 0 every tick would take a sample and the elapsed time would stay at 0.
    if (sampleSeconds <= 0) {
        prompter.message(QStringLiteral("Sample Time Interval is zero, select it and try again"), kTitle,
                         PromptButtons::OkCancel);
        return false;
    }
    const QString folder = FolderOf(fileName);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (prompter.message(QStringLiteral("Directory :") + folder + QStringLiteral(" does not exist.?\r") +
                                 QStringLiteral("Do you wish to create it?"),
                             kTitle, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
        if (const int error = CreateFolderPath(folder); error != FolderOk) {
            // The code is padded to four digits: 76 shows as 0076.
            prompter.message(QStringLiteral("Error creating folder, Err = ") +
                                 QStringLiteral("%1").arg(error, 4, 10, QLatin1Char('0')),
                             kTitle);
            return false;
        }
    }
    // The test file has a name of its own, so a user's file in the folder is never touched.
    if (!TestFolderWritable(fileName)) {
        prompter.message(QStringLiteral("Error creating test file in folder:") + folder +
                             QStringLiteral(".\r") + QStringLiteral(" Please change filename or folder."),
                         QStringLiteral("Error"), PromptButtons::Ok, PromptIcon::Critical);
        return false;
    }
    return true;
}

// The workbook object is kept after its finish is requested; the next run's beginWorkbook or the
// destructor disposes of it.
void DataLogRun::stop() {
    if (!shared_.LoggingOn)
        return;
    shared_.LoggingOn = false;
    tickTimer_.stop();
    saveTimer_.stop();
    readTimer_.stop();
    // The final save and the close, on the workbook's thread.
    if (workbook_)
        workbook_->finish();
    emit loggingChanged(false);
}

void DataLogRun::selectionChanged() {
    // Only a mark for the next tick, so several changes within one second give a single new
    // heading.
    selectionChanged_ = true;
}

void DataLogRun::setWindowReads(bool windowReads) {
    windowReads_ = windowReads;
}

void DataLogRun::readValues() {
    // A read runs events, so the read timer can fire inside it; the flag keeps a second round from
    // starting within the first.
    if (reading_)
        return;
    reading_ = true;
    // Each read lets the window's events run, so the selection may change under it: a value is kept only
    // for the parameter it was read for.
    const QList<int> selection = shared_.LogSelection;
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const double value = seams_.read(selection[i]);
        // If the selection went from 3, 7 to just 7 while 3 was read, slot 0 would now belong to 7
        // and must not get the value of 3.
        if (shared_.LogSelection != selection)
            break;
        if (i < shared_.LogValues.size())
            shared_.LogValues[i] = value;
    }
    reading_ = false;
}

void DataLogRun::tick() {
    // The timers go on while the overwrite question is open; without asking_ the next tick would
    // ask it again.
    if (!shared_.LoggingOn || shared_.LogSelection.isEmpty() || asking_)
        return;
    // New slots hold the not-read mark until a read fills them.
    if (shared_.LogValues.size() != shared_.LogSelection.size())
        shared_.LogValues.resize(shared_.LogSelection.size(), DataLogShared::kNotRead);
    QList<LogItem> items;
    if (!workbookStarted_) {
        if (!beginWorkbook())
            return;
        items << LogItem{LogItem::Kind::Heading, headingRow()};
    } else if (selectionChanged_) {
        row_ += 2;
        // A blank row and a fresh heading set the new columns apart from the rows above.
        items << LogItem{LogItem::Kind::Empty, {}} << LogItem{LogItem::Kind::Heading, headingRow()};
    }
    selectionChanged_ = false;

    // After a forced sample with an interval of 5, four ticks bring the countdown from 5 to 1 and
    // the fifth brings it to 0 and samples.
    if (forceSample_) {
        countdown_ = sampleSeconds_;
    } else if (--countdown_ > 0) {
        // A new heading is sent without waiting for the sample that follows it. On most ticks the
        // list is empty.
        workbook_->append(std::move(items));
        return;
    } else {
        countdown_ = sampleSeconds_;
    }
    const QDateTime now = seams_.clock.now();
    items << LogItem{LogItem::Kind::Data, LogDataRow(now, elapsed_, shared_.LogValues)};
    workbook_->append(std::move(items));
    // Elapsed time is counted in intervals, 0, 5, 10 and so on, not measured: a late tick shows in
    // the time stamp only.
    elapsed_ += sampleSeconds_;
    emit textChanged(PushLogTextLine(shared_, LogTextLine(now, shared_.LogValues)));
    ++row_;
    forceSample_ = false;
}

bool DataLogRun::beginWorkbook() {
    forceSample_ = true;
    // The previous run's last save and close go first: they write to the same file.
    workbook_.reset();
    if (QFileInfo::exists(shared_.LogFileName)) {
        asking_ = true;
        const PromptAnswer answer =
            seams_.prompter.message(QStringLiteral("File ") + shared_.LogFileName +
                                        QStringLiteral(" already exists. Do you want to overwrite it?"),
                                    kTitle, PromptButtons::OkCancel);
        asking_ = false;
        // The same end as stop gives, except that there is no workbook to finish, as it was reset
        // above.
        if (answer != PromptAnswer::Ok) {
            shared_.LoggingOn = false;
            tickTimer_.stop();
            saveTimer_.stop();
            readTimer_.stop();
            emit loggingChanged(false);
            return false;
        }
        QFile::remove(shared_.LogFileName);
    }
    DataLogWorkbook::Reports reports;
    reports.failure = [this](DataLogWorkbook::Failure kind, const QString& message) {
        // The call comes from the workbook's thread, while prompts and signals belong to this
        // object's, hence the queued call with its own copy of the text. Capturing this is sound
        // because the destructor resets the workbook before the object goes.
        QMetaObject::invokeMethod(
            this, [this, kind, message] { report(kind, message); }, Qt::QueuedConnection);
    };
    reports.note = [this](const QString& note) {
        QMetaObject::invokeMethod(
            this, [this, note] { emit textChanged(PushLogTextLine(shared_, note + QStringLiteral("\r\n"))); },
            Qt::QueuedConnection);
    };
    workbook_ = std::make_unique<DataLogWorkbook>(seams_.spreadsheets, shared_.LogFileName,
                                                  seams_.xlsRowLimit, std::move(reports));
    workbook_->begin();
    row_ = DataLogWorkbook::kFirstRow + 1;
    elapsed_ = 0;
    workbookStarted_ = true;
    return true;
}

SheetRow DataLogRun::headingRow() const {
    // Follows the order of LogSelection, which is also that of LogValues.
    QStringList headings;
    for (int number : shared_.LogSelection)
        headings << seams_.heading(number);
    return LogHeadingRow(headings);
}

void DataLogRun::save() {
    if (shared_.LoggingOn && workbook_)
        workbook_->save();
}

// Queued reports are MetaCall events, so sending just those for this object delivers them without
// running other events. Call it on the object's own thread.
void DataLogRun::waitForWorkbook() {
    if (workbook_)
        workbook_->wait();
    // What the workbook reported meanwhile reaches the user before this returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void DataLogRun::report(DataLogWorkbook::Failure kind, const QString& message) {
    if (kind == DataLogWorkbook::Failure::Close)
        seams_.prompter.message(message, QStringLiteral("Error"), PromptButtons::Ok, PromptIcon::Warning);
    else
        seams_.prompter.message(message, QString());
}

// The functions keep a reference to the context, which must outlive the run. Units are looked up
// for each heading, so a heading written later in a run shows the units known by then.
DataLogRun::Seams DataLogRunSeams(AppContext& ctx) {
    return DataLogRun::Seams{
        ctx.spreadsheets,
        ctx.clock,
        ctx.prompter,
        [&ctx](int number) { return ctx.reads.ReadParamValue(number); },
        [&ctx](int number) { return LogHeading(ctx.catalogue, ctx.reads.units(), number); },
    };
}

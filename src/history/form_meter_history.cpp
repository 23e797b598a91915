/*
 * Shows what is on record about meters: a searchable list on the left, and on the right the
 * events, zero drift and configurations of the meter chosen. load() starts a HistoryLoad,
 * recordsRead() keeps its answer in records_, and showMeter() narrows that to meterRecords_, from
 * which the tabs and both exports draw. Record ids tie the views together: they sit behind the
 * event rows and the configuration choices, and a clicked drift point brings one back. Where
 * filling a widget would set off a slot, its signals are blocked for that time.
 */
#include "history/form_meter_history.h"

#include "context/app_context.h"
#include "history/history_export.h"
#include "history/history_load.h"
#include "history/widget_drift_plot.h"
#include "platform/prompter.h"
#include "platform/widget_keyboard.h"
#include "platform/widget_placement.h"
#include "records/record_keeper.h"
#include "util/time_stamp.h"
#include "verify/zero_certificate.h"
#include "verify/zero_verification.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Meter History");

// The common shape of the window's tables: read only, with one whole row selected at most.
// showDetails() relies on that when it takes the row of the first selected item as the record
// chosen.
QTableWidget* Table(QWidget* parent, const QString& name, const QString& accessibleName,
                    const QStringList& columns) {
    auto* table = new QTableWidget(0, int(columns.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    ShowFocusFrame(table);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

// The row must exist already. The table takes ownership of the new items and deletes those they
// replace, so rows can be filled again without clearing them. The key goes behind the first column
// alone, and a lookup by key must therefore ask column 0.
void SetRow(QTableWidget* table, int row, const QStringList& texts, const QVariant& key = QVariant()) {
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // Cells don't wrap, so the tooltip is where a text cut off by a narrow column can be read
        // whole.
        item->setToolTip(texts[column]);
        if (column == 0)
            item->setData(Qt::UserRole, key);
        table->setItem(row, column, item);
    }
}

QString Shown(const QDateTime& at) {
    // An invalid time stands for no time at all, as for a meter without a verification, and reads
    // "none".
    return at.isValid() ? QLocale().toString(at, QLocale::ShortFormat) : QStringLiteral("none");
}

// The ampersand in the text marks the key that moves the focus to the buddy: "&Search:" makes
// Alt+S go to the search field.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

Form_meter_history::Form_meter_history(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context) {
    setObjectName(QStringLiteral("Form_meter_history"));
    setWindowTitle(kTitle);
    // Closing deletes the window, so it must be created with new, and code that lets events run
    // has to check afterwards that it still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    load_ = new HistoryLoad(this);
    // Connected before a read can start. recordsRead() uses the widgets, so load() may be called
    // only after buildLayout() has made them.
    connect(load_, &HistoryLoad::loaded, this, &Form_meter_history::recordsRead);
    buildLayout();
}

Form_meter_history::~Form_meter_history() = default;

void Form_meter_history::buildLayout() {
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Text_search"));
    search_->setPlaceholderText(QStringLiteral("serial number, model or tag"));
    search_->setClearButtonEnabled(true);
    // Each change of the search text rebuilds the list of meters; the meter shown in the tabs
    // stays, even when the search hides its row.
    connect(search_, &QLineEdit::textChanged, this, &Form_meter_history::showMeters);
    meters_ = Table(this, QStringLiteral("Grid_meters"), QStringLiteral("Meters"),
                    {QStringLiteral("Serial"), QStringLiteral("Model"), QStringLiteral("Tag"),
                     QStringLiteral("Last verification"), QStringLiteral("Verdict")});
    meters_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(meters_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table has no current cell, and item() then gives null. The
        // comparison with serial_ keeps the tabs, and the event chosen there, from being rebuilt
        // for the meter already shown.
        if (const QTableWidgetItem* item = meters_->item(row, 0); item && item->text() != serial_)
            showMeter(item->text());
    });
    auto* left = new QGridLayout;
    left->addWidget(Caption(QStringLiteral("&Search:"), search_, this), 0, 0);
    left->addWidget(search_, 0, 1);
    left->addWidget(meters_, 1, 0, 1, 2);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Tabs_history"));
    // The events must stay the first tab, because showRecord() turns to it by index 0.
    tabs_->addTab(buildEvents(), QStringLiteral("&Events"));
    tabs_->addTab(buildDrift(), QStringLiteral("Zero &drift"));
    tabs_->addTab(buildConfigurations(), QStringLiteral("&Configurations"));

    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addWidget(tabs_, 3);

    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblState"));
    // With a minimum width of its own, the label no longer asks for the width of its text, so a
    // long error or path can't widen the window.
    state_->setMinimumWidth(1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // A range from 0 to 0 makes the bar run without a percentage, as the length of a read or a
    // report isn't known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(160);
    progress_->hide();
    exportCsv_ = new QPushButton(QStringLiteral("Export &CSV..."), this);
    exportCsv_->setObjectName(QStringLiteral("Command_export_csv"));
    connect(exportCsv_, &QPushButton::clicked, this, &Form_meter_history::exportCsv);
    exportPdf_ = new QPushButton(QStringLiteral("Export &PDF..."), this);
    exportPdf_->setObjectName(QStringLiteral("Command_export_pdf"));
    connect(exportPdf_, &QPushButton::clicked, this, &Form_meter_history::exportPdf);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("Command_exit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    CloseWithEscape(this, exit);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(state_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(exportCsv_);
    bottom->addWidget(exportPdf_);
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // Both exports stay off until showMeter() finds records for a meter.
    exportCsv_->setEnabled(false);
    exportPdf_->setEnabled(false);
}

QWidget* Form_meter_history::buildEvents() {
    auto* page = new QWidget(this);
    events_ = Table(
        page, QStringLiteral("Grid_events"), QStringLiteral("Events"),
        {QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("What"), QStringLiteral("Who")});
    events_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The details follow the selection, whether the user picks a row or showRecord() does.
    connect(events_, &QTableWidget::itemSelectionChanged, this, &Form_meter_history::showDetails);
    details_ = new QPlainTextEdit(page);
    details_->setObjectName(QStringLiteral("Text_record"));
    ShowFocusFrame(details_);
    details_->setAccessibleName(QStringLiteral("The record whole"));
    details_->setReadOnly(true);
    // Without wrapping, each line of the JSON and each hash stays on one line and scrolls
    // sideways.
    details_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Nine text lines at most, so the table above, which has the stretch, gets the rest of the
    // height.
    details_->setMaximumHeight(fontMetrics().height() * 9);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(events_, 1);
    layout->addWidget(details_);
    return page;
}

QWidget* Form_meter_history::buildDrift() {
    auto* page = new QWidget(this);
    drift_ = new DriftPlot(page);
    // A click on a point hands over its record's id, and showRecord() turns to the matching event.
    connect(drift_, &DriftPlot::pointClicked, this, &Form_meter_history::showRecord);
    outlook_ = new QLabel(page);
    outlook_->setObjectName(QStringLiteral("lblOutlook"));
    outlook_->setWordWrap(true);
    auto* legend =
        new QLabel(QStringLiteral("Bands: pass up to %1 %, warning up to the meter's limit, fail beyond it. "
                                  "Point colours are each verification's verdict.")
                       .arg(QLocale().toString(kZeroWarningDrift, 'f', 2)),
                   page);
    legend->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(drift_, 1);
    layout->addWidget(outlook_);
    layout->addWidget(legend);
    return page;
}

QWidget* Form_meter_history::buildConfigurations() {
    auto* page = new QWidget(this);
    first_ = new QComboBox(page);
    first_->setObjectName(QStringLiteral("Combo_first"));
    second_ = new QComboBox(page);
    second_->setObjectName(QStringLiteral("Combo_second"));
    // A change in either list compares the pair again.
    for (QComboBox* box : {first_, second_})
        connect(box, &QComboBox::currentIndexChanged, this, &Form_meter_history::showDifferences);
    differences_ = Table(page, QStringLiteral("Grid_differences"), QStringLiteral("Parameters that differ"),
                         {QStringLiteral("Parameter"), QStringLiteral("Name"), QStringLiteral("Unit"),
                          QStringLiteral("First"), QStringLiteral("Second")});
    differenceCount_ = new QLabel(page);
    differenceCount_->setObjectName(QStringLiteral("lblDifferences"));
    auto* choices = new QGridLayout;
    choices->addWidget(Caption(QStringLiteral("&First:"), first_, page), 0, 0);
    choices->addWidget(first_, 0, 1);
    choices->addWidget(Caption(QStringLiteral("S&econd:"), second_, page), 1, 0);
    choices->addWidget(second_, 1, 1);
    choices->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(differences_, 1);
    layout->addWidget(differenceCount_);
    return page;
}

// Returns before the records are there: they arrive in recordsRead(). Where no read starts,
// loaded() is emitted here, so that whoever waits for it isn't left waiting.
void Form_meter_history::load() {
    const std::optional<RecordsLocation>& store = ctx_.records.location();
    if (!store) {
        // The keeper's own account of the problem is preferred; the general sentence is for when
        // it gives none.
        state_->setText(ctx_.records.problem().isEmpty()
                            ? QStringLiteral("No records are kept on this computer.")
                            : ctx_.records.problem());
        emit loaded();
        return;
    }
    setBusy(QStringLiteral("Reading the records..."));
    load_->start(*store);
}

// An empty text ends the busy state, but it also wipes the status line. A result must therefore be
// written after this call, not before.
void Form_meter_history::setBusy(const QString& text) {
    state_->setText(text);
    progress_->setVisible(!text.isEmpty());
}

void Form_meter_history::recordsRead(const QList<MeterRecord>& records, const QString& error) {
    setBusy(QString());
    records_ = records;
    // The old meter's records go at once; showMeter() fills the list again from the new records.
    meterRecords_.clear();
    if (!error.isEmpty()) {
        state_->setText(QStringLiteral("The records could not be read: ") + error);
        emit loaded();
        return;
    }
    const QList<MeterSummary> meters = SummariseMeters(records_);
    state_->setText(QStringLiteral("%1 records of %2 meters").arg(records_.size()).arg(meters.size()));
    // The serial in ctx_.writes comes first, even if no record carries it: the window then shows
    // that meter with no events and the exports off. Only when it is empty is the first meter of
    // the summary taken.
    QString wanted = ctx_.writes.serial;
    if (wanted.isEmpty() && !meters.isEmpty())
        wanted = meters.first().serial;
    // The rows have to be there before showMeter() looks for the one to select.
    showMeters();
    if (!wanted.isEmpty())
        showMeter(wanted);
    emit loaded();
}

void Form_meter_history::showMeters() {
    const QList<MeterSummary> meters = SummariseMeters(records_);
    // Emptying and filling the table moves its current cell. Unblocked, that would call
    // showMeter() for rows that merely pass by, and change the meter shown while the user types.
    const QSignalBlocker quiet(meters_);
    meters_->setRowCount(0);
    for (const MeterSummary& meter : meters) {
        if (!SummaryMatches(meter, search_->text()))
            continue;
        const int row = meters_->rowCount();
        meters_->insertRow(row);
        SetRow(meters_, row,
               {meter.serial, meter.model, meter.tag, Shown(meter.lastVerification),
                meter.verdict.isEmpty() ? QStringLiteral("-") : meter.verdict});
        // Rebuilding loses the selection, so the shown meter is selected again if the search lets
        // it through.
        if (meter.serial == serial_)
            meters_->selectRow(row);
    }
}

// Makes one meter the window's subject. serial_ and meterRecords_ are set first, since the tabs,
// the exports and the proposed file name are worked out from them. A serial without records is
// allowed and leaves the tabs empty.
void Form_meter_history::showMeter(const QString& serial) {
    serial_ = serial;
    meterRecords_.clear();
    // The order of records_ is kept, so events and exports get the records as they were read.
    for (const MeterRecord& record : records_)
        if (record.serial == serial_)
            meterRecords_ << record;
    setWindowTitle(QStringLiteral("%1 - %2").arg(kTitle, serial));
    {
        // The selection only follows the meter here; it must not come back through
        // currentCellChanged as a new choice. A meter hidden by the search has no row and stays
        // unselected.
        const QSignalBlocker quiet(meters_);
        for (int row = 0; row < meters_->rowCount(); ++row)
            if (meters_->item(row, 0)->text() == serial)
                meters_->selectRow(row);
    }
    showEvents();
    const QList<DriftPoint> points = DriftPoints(meterRecords_);
    drift_->setPoints(points);
    outlook_->setText(DriftOutlookText(points));
    showConfigurationChoices();
    exportCsv_->setEnabled(!meterRecords_.isEmpty());
    exportPdf_->setEnabled(!meterRecords_.isEmpty());
}

void Form_meter_history::showEvents() {
    // Blocked so that the details aren't rebuilt for each change of selection while rows are
    // replaced; the call at the end does it once.
    const QSignalBlocker quiet(events_);
    const QList<MeterRecord>& mine = meterRecords_;
    events_->setRowCount(int(mine.size()));
    for (int row = 0; row < mine.size(); ++row) {
        const HistoryEvent event = DescribeRecord(mine[row]);
        // The id goes behind the row for showDetails() and showRecord() to find the record by.
        SetRow(events_, row, {Shown(event.at), event.kind, event.what, event.who}, event.id);
    }
    events_->resizeColumnsToContents();
    details_->clear();
    // The last row is chosen to begin with: with 12 records that is row 11. With none there is
    // nothing to select, and the details stay empty.
    if (!mine.isEmpty())
        events_->selectRow(int(mine.size()) - 1);
    showDetails();
}

void Form_meter_history::showDetails() {
    const QList<QTableWidgetItem*> selected = events_->selectedItems();
    // Cleared before the selection is tested, so that no record's text stays behind when nothing
    // is selected.
    details_->clear();
    if (selected.isEmpty())
        return;
    // The first selected item may be in any column, but only column 0 carries the id, so its row
    // is used to get there.
    const qint64 id = events_->item(selected.first()->row(), 0)->data(Qt::UserRole).toLongLong();
    for (const MeterRecord& record : records_) {
        if (record.id != id)
            continue;
        // Record 812, the fifth of meter A17, begins "Record 812, meter A17 #5", if seq is 5; the
        // content follows as indented JSON.
        QString text = QStringLiteral("Record %1, meter %2 #%3, %4, %5\n")
                           .arg(record.id)
                           .arg(record.serial)
                           .arg(record.seq)
                           .arg(RecordKindName(record.kind), IsoTimeStamp(record.localTime()));
        text += QString::fromUtf8(QJsonDocument(record.content()).toJson(QJsonDocument::Indented));
        // The record's hash and the one before it close the text, so two neighbouring records can
        // be compared by eye.
        text += QStringLiteral("hash %1\nafter %2").arg(record.hash, record.previousHash);
        details_->setPlainText(text);
        return;
    }
}

// The tab changes only once the row is found; an id that isn't among the shown meter's events
// leaves everything as it was. Selecting the row also fills the details, through
// itemSelectionChanged.
void Form_meter_history::showRecord(qint64 id) {
    for (int row = 0; row < events_->rowCount(); ++row) {
        if (events_->item(row, 0)->data(Qt::UserRole).toLongLong() != id)
            continue;
        tabs_->setCurrentIndex(0);
        events_->selectRow(row);
        events_->scrollToItem(events_->item(row, 0));
        return;
    }
}

void Form_meter_history::showConfigurationChoices() {
    const QList<MeterRecord> configurations = ConfigurationRecords(meterRecords_);
    const std::optional<std::pair<qint64, qint64>> visit = LatestVisit(meterRecords_);
    {
        // Clearing, adding and choosing each change the current index. The blockers last to the
        // end of this block, so the comparison runs once, below, with both choices made.
        const QSignalBlocker one(first_);
        const QSignalBlocker other(second_);
        first_->clear();
        second_->clear();
        for (const MeterRecord& record : configurations) {
            first_->addItem(ConfigurationLabel(record), record.id);
            second_->addItem(ConfigurationLabel(record), record.id);
        }
        if (visit) {
            // findData() gives -1 for an id that isn't listed, which leaves that list without a
            // choice. Without a visit, both lists stay on their first entry.
            first_->setCurrentIndex(first_->findData(visit->first));
            second_->setCurrentIndex(second_->findData(visit->second));
        }
    }
    showDifferences();
}

void Form_meter_history::showDifferences() {
    // Emptied first, so the early return below doesn't leave the rows of an earlier pair.
    differences_->setRowCount(0);
    // A list without a choice gives an invalid value, which turns into id 0.
    const qint64 firstId = first_->currentData().toLongLong();
    const qint64 secondId = second_->currentData().toLongLong();
    const MeterRecord* one = nullptr;
    const MeterRecord* other = nullptr;
    for (const MeterRecord& record : records_) {
        // Two separate tests, because both lists may name the same record. The pointers lead into
        // records_ and are good only while it isn't changed.
        if (record.id == firstId)
            one = &record;
        if (record.id == secondId)
            other = &record;
    }
    if (!one || !other) {
        differenceCount_->setText(QStringLiteral("Fewer than two configurations on record."));
        return;
    }
    const QList<ConfigurationDifference> differences = CompareConfigurations(*one, *other);
    differences_->setRowCount(int(differences.size()));
    for (int row = 0; row < differences.size(); ++row) {
        const ConfigurationDifference& d = differences[row];
        SetRow(differences_, row, {d.number, d.name, d.unit, d.first, d.second});
    }
    differences_->resizeColumnsToContents();
    differenceCount_->setText(differences.isEmpty() ? QStringLiteral("The two configurations are the same.")
                              : differences.size() == 1
                                  ? QStringLiteral("1 parameter differs.")
                                  : QStringLiteral("%1 parameters differ.").arg(differences.size()));
}

// For serial A17 and suffix csv this gives A17_history.csv in the user's documents folder, if
// FileNameSafe() leaves the serial as it is.
QString Form_meter_history::proposedPath(const QString& suffix) const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(FileNameSafe(serial_) + QStringLiteral("_history.") + suffix);
}

void Form_meter_history::exportCsv() {
    const QString path = ctx_.prompter.chooseFile(proposedPath(QStringLiteral("csv")));
    // No path means no file was chosen, and the export ends without a word.
    if (path.isEmpty())
        return;
    // Exports all records of the shown meter; the search text has no part in it.
    const FileWriteResult written = ExportHistoryCsv(path, meterRecords_);
    if (!written) {
        ctx_.prompter.message(written.error, kTitle, PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    state_->setText(QStringLiteral("History written to ") + QDir::toNativeSeparators(path));
}

void Form_meter_history::exportPdf() {
    const QString path = ctx_.prompter.chooseFile(proposedPath(QStringLiteral("pdf")));
    if (path.isEmpty())
        return;
    setBusy(QStringLiteral("Writing the report through LibreOffice..."));
    // Off while the report is made, since a second click could otherwise start another export
    // inside this one.
    exportPdf_->setEnabled(false);
    // The office works while the window's events run: the window may be closed or read the store again
    // meanwhile, so the report is made from copies.
    const QPointer<Form_meter_history> alive(this);
    // ctx_ goes with the window, but a failure still has to be told after that, so the context is
    // held by a reference of its own.
    AppContext& context = ctx_;
    const QString serial = serial_;
    const QList<MeterRecord> records = meterRecords_;
    const QString error = ExportHistoryPdf(context.spreadsheets, serial, records, context.clock.now(), path);
    // From here on no member may be touched if the window is gone. A failure is still reported
    // through the local context; a finished report is neither announced nor opened.
    if (!alive) {
        if (!error.isEmpty())
            context.prompter.message(QStringLiteral("The report could not be made: ") + error, kTitle,
                                     PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    exportPdf_->setEnabled(true);
    // Comes before the result is written, because it clears the status line.
    setBusy(QString());
    if (!error.isEmpty()) {
        ctx_.prompter.message(QStringLiteral("The report could not be made: ") + error, kTitle,
                              PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    state_->setText(QStringLiteral("Report written to ") + QDir::toNativeSeparators(path));
    // The opener is optional; without one the report is written and only its path is shown.
    if (ctx_.openDocument)
        ctx_.openDocument(path);
}

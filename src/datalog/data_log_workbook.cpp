/*
 * Queues log rows and writes them to a spreadsheet on a separate thread, so callers do not wait
 * for the office. Public calls either add rows to handedOver_ or post a job; loop() runs the jobs
 * one at a time in order. begin() has to come first, as it fetches app_ and makes the workbook
 * that later jobs write to. mutex_ guards what both sides touch, while app_, workbook_, nextRow_
 * and lastHeading_ belong to the jobs and need no lock.
 */
#include "datalog/data_log_workbook.h"

#include "platform/spreadsheet_host.h"

#include <QFileInfo>

namespace {

const QString kDateFormat = QStringLiteral("m/d/yy h:mm:ss");
// Column widths in characters: the time stamp, then the elapsed seconds and the first parameters.
constexpr double kStampWidth = 18;
constexpr double kValueWidth = 11;
constexpr int kValueColumns = 5; // B to F

// Counts columns from 0, with no zero digit in the letters, hence the - 1 in each step. Column 27
// becomes 28, gives B, then 1 gives A: "AB".
QString ColumnName(int column) {
    QString name;
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

QString Cell(int column, int row) {
    return ColumnName(column) + QString::number(row);
}

// ".xlsx" does not end in ".xls", so such a workbook gets no row limit.
bool IsXls(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

} // namespace

QString FollowOnFileName(const QString& fileName, int part) {
    if (part <= 1)
        return fileName;
    const QFileInfo info(fileName);
    // The suffix is what follows the last dot: "a.b.xls" with part 2 becomes "a.b_2.xls".
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return stem + u'_' + QString::number(part) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// thread_ is declared last in the class, so loop() starts when the members it uses are already
// built. A limit that leaves no row below the first one counts as no limit.
DataLogWorkbook::DataLogWorkbook(SpreadsheetHost& spreadsheets, QString fileName, qsizetype xlsRowLimit,
                                 Reports reports)
    : spreadsheets_(spreadsheets), fileName_(std::move(fileName)),
      rowLimit_(IsXls(fileName_) && xlsRowLimit > kFirstRow ? xlsRowLimit : 0), reports_(std::move(reports)),
      currentFile_(fileName_), thread_([this] { loop(); }) {}

DataLogWorkbook::~DataLogWorkbook() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // loop() returns once the queue is empty, so join() waits for the jobs still queued.
    wake_.notify_all();
    thread_.join();
}

void DataLogWorkbook::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DataLogWorkbook::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // Cleared under the same lock that guards the queue, so wait() cannot see an empty
            // queue while a job just taken is still running.
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        job();
    }
}

void DataLogWorkbook::wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

QString DataLogWorkbook::currentFile() const {
    std::lock_guard lock(mutex_);
    return currentFile_;
}

void DataLogWorkbook::begin() {
    post([this] { open(); });
}

// Posts no job: the rows stay in handedOver_ until a save or finish writes them.
void DataLogWorkbook::append(QList<LogItem> items) {
    std::lock_guard lock(mutex_);
    handedOver_.append(std::move(items));
}

void DataLogWorkbook::save() {
    {
        std::lock_guard lock(mutex_);
        if (saveWaiting_)
            return;
        saveWaiting_ = true;
    }
    post([this] {
        {
            std::lock_guard lock(mutex_);
            // Cleared before write() takes the rows, so a save asked for from here on gets its own
            // job and covers rows appended later.
            saveWaiting_ = false;
        }
        write();
        saveNow();
    });
}

void DataLogWorkbook::finish() {
    post([this] {
        write();
        saveNow(); // tells its own failure
        // Without a workbook the close counts as failed too, and app_, which may be null then, is
        // not touched.
        if (!workbook_ || !app_->close(workbook_).isEmpty())
            reports_.failure(Failure::Close, QStringLiteral("Error closing file "));
        workbook_ = 0;
    });
}

bool DataLogWorkbook::open() {
    nextRow_ = kFirstRow;
    QString error;
    app_ = spreadsheets_.app(error);
    if (!app_ || !app_->start().isEmpty() || !app_->addWorkbook(workbook_).isEmpty()) {
        // Sampling goes on without a workbook; every save then tells that it failed.
        workbook_ = 0;
        return false;
    }
    app_->setColumnWidth(workbook_, QString(), 0, kStampWidth);
    for (int column = 1; column <= kValueColumns; ++column)
        app_->setColumnWidth(workbook_, QString(), column, kValueWidth);
    return true;
}

void DataLogWorkbook::write() {
    QList<LogItem> items;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock, so append() is not held up during the slow office calls.
        items.swap(handedOver_);
    }
    qsizetype i = 0;
    while (i < items.size()) {
        if (rowLimit_ > 0 && nextRow_ > rowLimit_)
            continueInFollowOn();
        // One batch: consecutive rows up to the workbook's last row.
        const qsizetype room = rowLimit_ > 0 ? rowLimit_ - nextRow_ + 1 : items.size();
        // With a limit of 65536, nextRow_ at 65530 and 20 items, room is 7: rows 65530 to 65536
        // are filled, and the other 13 go to the follow-on.
        const qsizetype count = std::min(items.size() - i, room);
        QList<SheetRow> rows;
        int width = 0;
        int firstData = -1, lastData = -1;
        for (qsizetype k = 0; k < count; ++k) {
            const LogItem& item = items[i + k];
            if (item.kind == LogItem::Kind::Heading)
                lastHeading_ = item.cells;
            if (item.kind == LogItem::Kind::Data) {
                lastData = nextRow_ + int(k);
                if (firstData < 0)
                    firstData = lastData;
            }
            rows << item.cells;
            width = std::max(width, int(item.cells.size()));
        }
        if (workbook_ && width > 0) {
            const QString range = Cell(0, nextRow_) + u':' + Cell(width - 1, nextRow_ + int(count) - 1);
            app_->writeRows(workbook_, QString(), Cell(0, nextRow_), rows);
            app_->centre(workbook_, QString(), range);
            if (firstData > 0)
                app_->setNumberFormat(workbook_, QString(), Cell(0, firstData) + u':' + Cell(0, lastData),
                                      kDateFormat);
        }
        nextRow_ += int(count);
        i += count;
    }
}

bool DataLogWorkbook::saveNow() {
    const QString file = currentFile();
    if (workbook_ && app_->saveAs(workbook_, file).isEmpty())
        return true;
    reports_.failure(
        Failure::Save,
        file + QStringLiteral(" was not saved.\r\rPossible cause is insufficient permission or file "
                              "is read-only.\rPlease try changing folder or file name."));
    return false;
}

void DataLogWorkbook::continueInFollowOn() {
    if (workbook_) {
        saveNow();
        app_->close(workbook_);
        workbook_ = 0;
    }
    // Changed after the full workbook is saved, because saveNow() takes its file name from
    // currentFile_.
    const QString next = FollowOnFileName(fileName_, ++part_);
    {
        std::lock_guard lock(mutex_);
        currentFile_ = next;
    }
    open();
    reports_.note(QStringLiteral("The workbook is full; logging continues in ") + next);
    if (!lastHeading_.isEmpty()) {
        if (workbook_) {
            app_->writeRows(workbook_, QString(), Cell(0, nextRow_), {lastHeading_});
            app_->centre(workbook_, QString(),
                         Cell(0, nextRow_) + u':' + Cell(int(lastHeading_.size()) - 1, nextRow_));
        }
        // Counted with or without a workbook, so the first row after the heading is 10 either way.
        ++nextRow_;
    }
}

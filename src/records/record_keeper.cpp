#include "records/record_keeper.h"

#include "records/record_sender_thread.h"

#include <QFileInfo>

RecordKeeper::RecordKeeper(SteadyClock steady) : steady_(std::move(steady)) {}

// The sender goes first: it may still be handing its last records to the queue file.
RecordKeeper::~RecordKeeper() {
    sender_.reset();
}

void RecordKeeper::useStore(std::optional<RecordsLocation> store, QString storeProblem,
                            const QString& queuePath) {
    sender_.reset();
    inUse_ = true;
    location_ = std::move(store);
    locationProblem_ = std::move(storeProblem);
    store_.reset();
    failedAt_.reset();
    queuePath_ = queuePath;
    // Made only when a record first has to wait; one left by an earlier run is sent on.
    if (QFileInfo::exists(queuePath_))
        if (const QString error = queue_.open(queuePath_); !error.isEmpty())
            problem_ = error;
    if (background_)
        startSender();
}

void RecordKeeper::sendInBackground() {
    background_ = true;
    if (inUse_)
        startSender();
}

void RecordKeeper::startSender() {
    sender_.reset();
    // Both threads see the same file: it is made now, so the sender finds the records put in it later.
    if (!queue_.isOpen())
        if (const QString error = queue_.open(queuePath_); !error.isEmpty())
            problem_ = error;
    sender_ = std::make_unique<RecordSenderThread>(location_, locationProblem_, queuePath_, steady_,
                                                   [this] { changed(); });
}

void RecordKeeper::changed() const {
    if (changed_)
        changed_();
}

void UseChosenStore(RecordKeeper& keeper, const QString& settingUrl, const QString& applicationName) {
    QString problem;
    std::optional<RecordsLocation> location = ChosenRecordsLocation(settingUrl, applicationName, &problem);
    keeper.useStore(std::move(location), problem, DefaultRecordQueuePath(applicationName));
}

RecordsStore* RecordKeeper::store() {
    if (store_ && store_->isOpen())
        return store_.get();
    // A server out of reach costs seconds to find so: it is not asked again at once.
    if (failedAt_ && steady_() - *failedAt_ < kRetryPause)
        return nullptr;
    if (!location_) {
        problem_ = locationProblem_;
        failedAt_ = steady_();
        return nullptr;
    }
    store_ = std::make_unique<RecordsStore>();
    if (const QString error = store_->open(*location_); !error.isEmpty()) {
        problem_ = error;
        store_.reset();
        failedAt_ = steady_();
        return nullptr;
    }
    failedAt_.reset();
    return store_.get();
}

bool RecordKeeper::sendOne(const NewRecord& record) {
    RecordsStore* target = store();
    if (!target)
        return false;
    const RecordsStore::Appended appended = target->append(record);
    if (!appended.ok()) {
        problem_ = appended.error;
        failedAt_ = steady_();
        store_.reset(); // a connection that broke is made again next time
        return false;
    }
    return true;
}

void RecordKeeper::park(const NewRecord& record) {
    QString error = queue_.isOpen() ? QString() : queue_.open(queuePath_);
    if (error.isEmpty())
        error = queue_.add(record);
    if (!error.isEmpty()) {
        unsaved_ << record;
        unsavedProblem_ = QStringLiteral("The queue of records cannot take them either (%1): %2 wait until "
                                         "the program ends.")
                              .arg(error)
                              .arg(unsaved_.size());
    }
}

QString RecordKeeper::keep(const NewRecord& record) {
    if (!inUse_)
        return record.uid;
    if (sender_) {
        if (queue_.isOpen() && queue_.add(record).isEmpty())
            sender_->wake(false);
        else
            sender_->hand(record);
        changed();
        return record.uid;
    }
    // Records reach a meter's chain in the order they were made: a new one goes behind those waiting.
    if (!sendWaiting() || !sendOne(record))
        park(record);
    changed();
    return record.uid;
}

bool RecordKeeper::sendWaiting(bool force) {
    if (!inUse_)
        return true;
    if (sender_) {
        sender_->wake(force);
        return waiting() == 0;
    }
    if (force)
        failedAt_.reset();
    const int before = waiting();
    while (!unsaved_.isEmpty() && sendOne(unsaved_.first()))
        unsaved_.removeFirst();
    if (unsaved_.isEmpty())
        unsavedProblem_.clear();
    bool sending = unsaved_.isEmpty();
    while (sending) {
        const auto batch = queue_.oldest(100);
        if (batch.isEmpty())
            break;
        for (const auto& [place, record] : batch) {
            sending = sendOne(record);
            if (!sending)
                break;
            queue_.remove(place);
        }
    }
    if (waiting() != before)
        changed();
    return waiting() == 0;
}

int RecordKeeper::waiting() const {
    return inMemory() + queue_.count();
}

int RecordKeeper::inMemory() const {
    return static_cast<int>(unsaved_.size()) + (sender_ ? sender_->inMemory() : 0);
}

QString RecordKeeper::problem() const {
    if (waiting() == 0)
        return QString();
    if (sender_)
        return sender_->problem();
    return unsavedProblem_.isEmpty() ? problem_ : problem_ + u' ' + unsavedProblem_;
}

QString RecordKeeper::statusText() const {
    const int count = waiting();
    return count ? QStringLiteral("records: %1 waiting").arg(count) : QString();
}

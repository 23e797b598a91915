/*
 * Reads the records on a worker thread and hands them over by signal on the thread this object
 * lives in. The worker fills a shared result and touches nothing else; that result is read only
 * after the thread has finished, so it needs no lock. A start during a read is ignored.
 */
#include "history/history_load.h"

#include "records/records_store.h"

#include <QThread>

#include <memory>

namespace {

struct Read {
    QList<MeterRecord> records;
    QString error;
};

} // namespace

HistoryLoad::HistoryLoad(QObject* parent) : QObject(parent) {}

HistoryLoad::~HistoryLoad() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void HistoryLoad::start(const RecordsLocation& location) {
    if (thread_)
        return;
    auto read = std::make_shared<Read>();
    thread_ = QThread::create([location, read] {
        RecordsStore store;
        read->error = store.open(location);
        if (!read->error.isEmpty())
            return;
        if (auto records = store.records(QString(), &read->error))
            read->records = std::move(*records);
    });
    connect(thread_, &QThread::finished, this, [this, read] {
        // Cleared before the signal, so a slot may call start again.
        thread_->deleteLater();
        thread_ = nullptr;
        emit loaded(read->records, read->error);
    });
    thread_->start(QThread::LowPriority);
}

#pragma once

#include "records/meter_record.h"
#include "records/records_location.h"

#include <QList>
#include <QObject>
#include <QString>

class QThread;

// Reads every record of the store on a thread of its own, with a connection of its own, so a store out of
// reach (a server that takes its time-out) never holds up the window that asked.
class HistoryLoad : public QObject {
    Q_OBJECT
public:
    explicit HistoryLoad(QObject* parent = nullptr);
    // Waits for a read under way.
    ~HistoryLoad() override;

    void start(const RecordsLocation& location);
    bool running() const { return thread_ != nullptr; }

signals:
    // Every record, oldest first; or the reason none could be read.
    void loaded(const QList<MeterRecord>& records, const QString& error);

private:
    QThread* thread_ = nullptr;
};

#pragma once

#include "config/config_rig.h"
#include "context/meter_write_state.h"
#include "platform/clock.h"
#include "records/record_keeper.h"

#include <QTemporaryDir>

// The configuration rig with its writes on record in a store of its own.
struct WriteRecordsRig {
    ConfigRig rig;
    QTemporaryDir dir;
    RecordKeeper keeper;
    MeterWriteState state;
    ManualClock clock;
    RecordsLocation location;

    bool start() {
        if (!rig.start() || !dir.isValid())
            return false;
        location.path = dir.filePath("records.sqlite");
        keeper.useStore(location, QString(), dir.filePath("waiting.sqlite"));
        return true;
    }
    ConfigMeter meter() {
        ConfigMeter meter = rig.meter();
        meter.writes = &state;
        meter.records = &keeper;
        meter.clock = &clock;
        meter.source = QStringLiteral("configuration window");
        return meter;
    }
    QList<MeterRecord> records() const {
        RecordsStore store;
        if (!store.open(location).isEmpty())
            return {};
        return store.records(QString(), nullptr).value_or(QList<MeterRecord>());
    }
};

// A write record in short: "parameter=sent", with " read back V held" (or " not held") when it was read
// back, and " answered" (or " unanswered") for a command.
inline QString WrittenText(const MeterRecord& record) {
    const QJsonObject content = record.content();
    QString text = QStringLiteral("%1=%2").arg(content["parameter"].toInt()).arg(content["sent"].toString());
    if (content.contains("read_back"))
        text += QStringLiteral(" read back %1 %2")
                    .arg(content["read_back"].toString(),
                         content["held"].toBool() ? QStringLiteral("held") : QStringLiteral("not held"));
    if (content.contains("answered"))
        text += content["answered"].toBool() ? QStringLiteral(" answered") : QStringLiteral(" unanswered");
    return text;
}

#pragma once

#include <QString>
#include <QStringList>

class RecordsStore;

// A verification log of earlier runs read into the meters' records, so each meter's history holds its past
// runs. Each line becomes its meter's verification record, known by the line itself: a line already in the
// store (imported before, or recorded when it was run) is not added again.
struct ZeroLogImport {
    int added = 0;
    int present = 0;     // lines already in the store
    QStringList skipped; // "line 7" for each non-empty line that is no record
    QString error;       // the log could not be read, or the store refused a record
    bool ok() const { return error.isEmpty(); }
};
ZeroLogImport ImportZeroLog(const QString& logPath, RecordsStore& store);

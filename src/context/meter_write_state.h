#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// What the records need to tell of each write to the meter: the value each parameter held when last read
// (the value before a write), the writes whose read-back has not come yet, and the serial number of the
// meter they go to, read once and forgotten when the port comes back (another meter may be there).
struct PendingWrite {
    int parameter = 0;
    QString before; // the last read's value; empty when none was read
    QString sent;
    QDateTime at;
    QString from; // the window or command
};

struct MeterWriteState {
    QHash<int, QString> lastRead;
    QList<PendingWrite> pending;
    QString serial;
    int made = 0; // writes so far, so a window can tell whether its visit wrote anything
};

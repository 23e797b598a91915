#pragma once

#include <QString>
#include <QStringList>

// The meter's status word (parameter 106) turned into alarm lines. The main window and the configuration
// window read it the same way but word it differently and have four and six labels.
enum class AlarmWording { Main, Config };

// The outcome of one status read, to be written into a window's labels.
struct AlarmLabels {
    bool replied = false;    // false: only the first label changes, to "No response"
    QStringList texts;       // one text per label, at most the window's label count
    QString overflowMessage; // set when the configuration window runs out of labels
};

// Decodes the reply to "R 106". Bits 0 to 14 give one text each in ascending order, then one text for any
// bit from 15 up (a value of 32768 or more, or a negative one).
AlarmLabels DecodeAlarms(bool replied, const QString& reply, AlarmWording wording);
// Every text of a status reply, however many labels a window has: "No alarms" or "Unknown alarm" alone
// where the word says so.
QStringList StatusAlarmTexts(const QString& reply, AlarmWording wording);

// Writes a decoded status into a window's labels: "No response" leaves all but the first as they were;
// otherwise every label is rebuilt.
void ApplyAlarmLabels(const AlarmLabels& alarms, QStringList& labels);

int AlarmLabelCount(AlarmWording wording);

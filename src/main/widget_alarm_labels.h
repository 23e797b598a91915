#pragma once

#include <QList>
#include <QStringList>

class QLabel;
class QWidget;

// The look of a frame of alarm labels: a condition stands out in red, "No alarms" stays quiet, a silent
// meter shows amber.
void StyleAlarmFrame(QWidget* frame);
// Writes the texts into the labels (a missing text empties its label) and colours each by what it says.
void ShowAlarmTexts(const QList<QLabel*>& labels, const QStringList& texts);
// The labels' current texts, in order.
QStringList AlarmTexts(const QList<QLabel*>& labels);

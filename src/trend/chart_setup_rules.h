#pragma once

#include "util/leading_number.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

// The rules of a chart window's setup boxes, without widgets: when a typed value is taken and what the
// box shows afterwards.

// How an edit ends: Enter, or the focus moving on to another control.
enum class EditorExit { Enter, Leave };

struct EditorResult {
    bool accepted = false;
    QString text;     // the box's text afterwards
    double value = 0; // when accepted: the new working value
};

// The point count, rounded half to even: 5 to 1000 on Enter, 5 to 300 on leaving the field. A rejected
// number shows the current count again; a text that is no number stays as typed.
EditorResult EditPointCount(const QString& text, EditorExit exit, int current,
                            const QLocale& locale = QLocale());
// The sample interval in seconds, 0.5 to 10 as a 32-bit float, shown with "0.0". A rejection shows the
// current interval with "0.0" on Enter and with leavePattern on leaving the field.
EditorResult EditSampleRate(const QString& text, EditorExit exit, double current, QStringView leavePattern,
                            const QLocale& locale = QLocale());
// The % scale's span, 0 to 100 percent as a 32-bit float, shown with "0.0".
EditorResult EditMargin(const QString& text, float current, const QLocale& locale = QLocale());
// The manual limits, -1000000 to 1000000 as 32-bit floats, shown with "0.0000": the minimum not above the
// number in the maximum's box, the maximum above the number in the minimum's box. A box that holds no
// number counts as its current limit.
EditorResult EditMin(const QString& text, const QString& maxText, float current, float currentMax,
                     const QLocale& locale = QLocale());
EditorResult EditMax(const QString& text, const QString& minText, float current, float currentMin,
                     const QLocale& locale = QLocale());

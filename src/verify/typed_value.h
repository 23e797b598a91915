#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// A value the user typed for the meter, as it goes on the line. The meter decides what it accepts, so the
// text goes as typed; only a number in the user's regional form ("0,5") is rewritten with the meter's point,
// which the meter would otherwise read as 0. Nothing when the text holds a line break or another control
// character: it would end the command line early and start another one.
std::optional<QString> TypedValueForMeter(const QString& typed, const QLocale& locale = QLocale());

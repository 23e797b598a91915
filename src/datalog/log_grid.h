#pragma once

#include "context/data_log_state.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

// What the data logger's grid shows for one selected parameter.
struct LogGridLine {
    int number = 0;
    std::optional<double> shown; // the reading to show; none after a failed reading (the cell keeps its text)
};

// One refresh of the grid: each selected parameter is read, the reading kept in LogValues for the log,
// and, when it was good, read a second time for the grid. stop() is asked before each parameter, so a
// closing window waits for one reading at most. The reads let other events run: a selection changed
// meanwhile ends the refresh, and nothing is stored under the new selection's positions.
QList<LogGridLine> ReadLogGrid(DataLogShared& shared, const std::function<double(int number)>& read,
                               const std::function<bool()>& stop);

// A reading as the grid shows it: the shortest form, with the user's decimal separator.
QString LogGridValueText(double value, const QLocale& locale = QLocale());

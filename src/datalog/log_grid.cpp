/*
 * Reads the selected parameters in turn, working from a copy of the selection, and turns a reading
 * into text for the grid.
 */
#include "datalog/log_grid.h"

#include "util/number_format.h"

QList<LogGridLine> ReadLogGrid(DataLogShared& shared, const std::function<double(int number)>& read,
                               const std::function<bool()>& stop) {
    const QList<int> selection = shared.LogSelection;
    QList<LogGridLine> lines;
    for (qsizetype r = 0; r < selection.size(); ++r) {
        if (stop && stop())
            break;
        const int number = selection[r];
        const double first = read(number);
        if (shared.LogSelection != selection)
            break;
        // LogValues may be shorter than the selection; a reading past its end is shown but not
        // kept.
        if (r < shared.LogValues.size())
            shared.LogValues[r] = first;
        LogGridLine line{number, std::nullopt};
        // A failed first read still goes into LogValues as kNotRead; a failed second read leaves
        // the first one there.
        if (first != DataLogShared::kNotRead) {
            const double second = read(number);
            if (shared.LogSelection != selection)
                break;
            if (second != DataLogShared::kNotRead)
                line.shown = second;
        }
        lines << line;
    }
    return lines;
}

QString LogGridValueText(double value, const QLocale& locale) {
    QString text = GeneralNumberText(value);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

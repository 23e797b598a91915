#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the data logger keeps for the whole run of the program, whether its window is open or not.
struct DataLogShared {
    static constexpr double kNotRead = -1e9; // a reading that failed, or was not taken yet
    static constexpr int kMaxSelection = 7;
    static constexpr int kTextLines = 9;

    bool LoggingOn = false;
    QString LogFileName;
    QList<int> LogSelection; // parameter numbers, in the order of the list
    QList<double> LogValues; // one per LogSelection entry: the latest reading, or kNotRead
    QStringList LogTextLines = QStringList(kTextLines);
    int LogTextCount = 0; // the line filled next

    // A new selection: its values are not read yet, so none of the old parameters' values can be logged
    // under the new headings.
    void select(QList<int> numbers) {
        LogSelection = std::move(numbers);
        LogValues = QList<double>(LogSelection.size(), kNotRead);
    }
};

#pragma once

#include "history/meter_history.h"

#include <QList>
#include <QWidget>

struct AppContext;
class DriftPlot;
class HistoryLoad;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

// One meter's history from the records: every meter of the store to pick from (the connected one first),
// the meter's events in time order with the record behind each, its zero drift over time on the bands it
// was judged by, and any two of its configurations side by side. Reading history changes nothing on the
// meter: the window never talks to it.
class Form_meter_history : public QWidget {
    Q_OBJECT
public:
    explicit Form_meter_history(AppContext& context, QWidget* parent = nullptr);
    ~Form_meter_history() override;

    // Reads the store in the background; the window shows that it reads meanwhile.
    void load();
    // The meter shown; empty before the records have come.
    QString shownSerial() const { return serial_; }
    void showMeter(const QString& serial);
    // Shows the record in the events, selected, with its whole content.
    void showRecord(qint64 id);
    void exportCsv();
    void exportPdf();

signals:
    // The records have been read (or could not be).
    void loaded();

private:
    void buildLayout();
    QWidget* buildEvents();
    QWidget* buildDrift();
    QWidget* buildConfigurations();
    void recordsRead(const QList<MeterRecord>& records, const QString& error);
    void showMeters();
    void showEvents();
    void showConfigurationChoices();
    void showDifferences();
    void showDetails();
    QString proposedPath(const QString& suffix) const;
    void setBusy(const QString& text);

    AppContext& ctx_;
    HistoryLoad* load_ = nullptr;
    QList<MeterRecord> records_;
    QString serial_;
    QList<MeterRecord> meterRecords_; // serial_'s, in time order
    QLineEdit* search_ = nullptr;
    QTableWidget* meters_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* events_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    DriftPlot* drift_ = nullptr;
    QLabel* outlook_ = nullptr;
    QComboBox* first_ = nullptr;
    QComboBox* second_ = nullptr;
    QTableWidget* differences_ = nullptr;
    QLabel* differenceCount_ = nullptr;
    QLabel* state_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QPushButton* exportPdf_ = nullptr;
};

#pragma once

#include "verify/kfactor_curve.h"

#include "context/meter_work.h"

#include <QWidget>

struct AppContext;
class Printer;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The K-factor curve window: the 20 points of the meter's correction curve with the flow each velocity
// means in the current flow unit. A click on a point's cell edits its velocity, its correction or its
// flow; the grid then shows the point as the meter holds it. It is filled when it opens and after every
// edit, not otherwise.
class Form_cal : public QWidget {
    Q_OBJECT
public:
    Form_cal(AppContext& context, Printer& printer, QWidget* parent = nullptr);
    ~Form_cal() override;

    // Column widths and headers, then the curve from the meter.
    void load();
    // Reads everything and fills the whole grid; a progress bar shows while it reads.
    void RefreshCurve();
    // Edits the point of a cell of the grid, counted as the meter's grid counts them: row 0 is the header
    // row, rows 1 to 20 the points.
    void editCell(int row, int column);

    QSize sizeHint() const override;
    const CurveTable& table() const { return table_; }
    bool isBusy() const { return work_.busy(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void showTable();
    void printClicked();
    void finishOperation();

    AppContext& ctx_;
    Printer& printer_;
    CurveTable table_;
    QTableWidget* grid_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* commandPrint_ = nullptr;
    MeterWork work_{[this] { finishOperation(); }};
    bool closePending_ = false;
};

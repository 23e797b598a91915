#pragma once

#include "platform/spreadsheet_app.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/uno/Reference.hxx>

class OfficeSession;
class OfficeWorker;

// The spreadsheet program as LibreOffice Calc, driven through its remote API: a private, headless office
// started on first use, and every office call made on one worker thread in the order the calls arrive.
// An office that stopped is started again by the next start(), or by the next open or new workbook.
class LibreOfficeSpreadsheet : public SpreadsheetApp {
public:
    LibreOfficeSpreadsheet();
    ~LibreOfficeSpreadsheet() override;
    LibreOfficeSpreadsheet(const LibreOfficeSpreadsheet&) = delete;
    LibreOfficeSpreadsheet& operator=(const LibreOfficeSpreadsheet&) = delete;

    QString start() override;
    QString openWorkbook(const QString& path, Workbook& workbook) override;
    QString addWorkbook(Workbook& workbook) override;
    QString findSheet(Workbook workbook, const QString& sheet) override;
    QString writeRows(Workbook workbook, const QString& sheet, const QString& topLeft,
                      const QList<SheetRow>& rows) override;
    QString readRows(Workbook workbook, const QString& sheet, const QString& range,
                     QList<SheetRow>& rows) override;
    QString setNumberFormat(Workbook workbook, const QString& sheet, const QString& range,
                            const QString& format) override;
    QString centre(Workbook workbook, const QString& sheet, const QString& range) override;
    QString setColumnWidth(Workbook workbook, const QString& sheet, int column, double characters) override;
    QString fitText(Workbook workbook, const QString& sheet, const QString& cell,
                    double heightLimitMm) override;
    QString saveAs(Workbook workbook, const QString& path) override;
    QString exportPdf(Workbook workbook, const QString& sheet, const QString& range,
                      const QString& path) override;
    QString close(Workbook workbook) override;
    void quit() override;

private:
    using Component = css::uno::Reference<css::lang::XComponent>;
    using SheetJob = std::function<void(const css::uno::Reference<css::sheet::XSpreadsheetDocument>&,
                                        const css::uno::Reference<css::sheet::XSpreadsheet>&)>;

    // Runs the job on the worker thread and returns its text.
    QString onWorker(const std::function<QString()>& job);

    // The rest runs on the worker thread.
    // Starts the office unless it is running; one whose process has gone is started again.
    QString ensureRunning();
    // Loads a workbook, starting the office again and retrying once when it stopped on the way.
    QString addLoaded(const std::function<Component()>& load, const QString& failure, Workbook& workbook);
    // Runs the office calls; their exceptions become the failure's text for the user, with the office's
    // reason. A stopped office is let go of, with its workbooks.
    QString guarded(const QString& failure, const std::function<void()>& calls);
    QString officeStopped();
    // Runs the calls on the sheet of an open workbook.
    QString onSheet(Workbook workbook, const QString& sheet, const QString& failure, const SheetJob& calls);
    void closeAll();

    std::unique_ptr<OfficeWorker> worker_;
    // Worker-thread state.
    std::unique_ptr<OfficeSession> session_;
    std::map<Workbook, Component> workbooks_;
    Workbook lastWorkbook_ = 0;
};

#pragma once

#include "platform/spreadsheet_app.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Keeps the program's one spreadsheet office: made on first use, so the program starts and works where
// no office is installed, and kept running for the next certificate or log until the program ends.
class SpreadsheetHost {
public:
    // Makes the office's seam, or fills in why it cannot.
    using Factory = std::function<std::unique_ptr<SpreadsheetApp>(QString& error)>;

    explicit SpreadsheetHost(Factory factory = {}) : factory_(std::move(factory)) {}
    ~SpreadsheetHost() { shutdown(); }
    SpreadsheetHost(const SpreadsheetHost&) = delete;
    SpreadsheetHost& operator=(const SpreadsheetHost&) = delete;

    // Where the office comes from; a running one is quit first.
    void setFactory(Factory factory) {
        shutdown();
        factory_ = std::move(factory);
    }
    // The office's seam, or null with the reason in error.
    SpreadsheetApp* app(QString& error);
    // Quits a running office; a later app() makes it again.
    void shutdown();

private:
    Factory factory_;
    std::unique_ptr<SpreadsheetApp> app_;
};

// The name of the office module, looked for in the given folders (the program's own first).
inline const QString kOfficeModuleName = QStringLiteral("q7300_office");
// The factory that loads the LibreOffice module at run time.
SpreadsheetHost::Factory OfficeModuleFactory(QStringList folders);

// The installed LibreOffice's own words for its version ("LibreOffice 7.4.7.2 40(Build:2)"), or why there
// is none. Asks the office itself, which takes a second or two.
QString OfficeVersion();

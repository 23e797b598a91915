#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace sim {
class MeterSimulator;
}

// A simulated meter on a pseudo-terminal inside the program, for trying it without hardware. It gets a
// port map of its own holding only itself, under the number the scan tries first, so it is found at once.
class DemoMeter {
public:
    DemoMeter();
    ~DemoMeter();

    bool start(int comNumber, QString* error);
    QString portMapFolder() const { return folder_.path(); }
    int comNumber() const { return comNumber_; }
    QString note() const;

private:
    QTemporaryDir folder_;
    std::unique_ptr<sim::MeterSimulator> meter_;
    int comNumber_ = 0;
};

/*
 * Starts the demo's simulated meter and registers its port in a temporary folder; a failed start
 * or registration drops the meter and leaves the reason in error.
 */
#include "app/demo_meter.h"

#include "sim/meter_simulator.h"

// Defined here, where the simulator's type is complete, because the header only forward-declares
// it.
DemoMeter::DemoMeter() = default;
DemoMeter::~DemoMeter() = default;

bool DemoMeter::start(int comNumber, QString* error) {
    if (!folder_.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for the simulated meter's port");
        return false;
    }
    meter_ = std::make_unique<sim::MeterSimulator>();
    std::string why;
    if (!meter_->start(&why) || !meter_->registerCom(folder_.path().toStdString(), comNumber, &why)) {
        if (error)
            *error = QString::fromStdString(why);
        meter_.reset();
        return false;
    }
    comNumber_ = comNumber;
    return true;
}

QString DemoMeter::note() const {
    return QStringLiteral("Demo: simulated Q-7300 meter on COM%1 (no hardware attached)").arg(comNumber_);
}

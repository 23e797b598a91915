#pragma once

// The program's context against a simulated meter registered as COM1 in a port folder of its own, for
// the benchmarks that measure whole windows.
#include "context/app_context.h"
#include "link/com_port_map.h"
#include "link/meter_link.h"
#include "link/serial_meter_port.h"
#include "platform/clock.h"
#include "platform/dialog_prompter.h"
#include "platform/settings_store.h"
#include "sim/meter_simulator.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

struct BenchProgram {
    QTemporaryDir folder;
    sim::MeterSimulator meter;
    FileSettingsStore settings{folder.filePath(QStringLiteral("settings.ini"))};
    DialogPrompter prompter;
    MeterLink link;
    ComPortMap ports{folder.path()};
    AppContext ctx;

    // Boxes go to the screen unless another prompter answers them.
    explicit BenchProgram(const Clock& clock, Prompter* boxes = nullptr)
        : link(SerialMeterPort::factory(folder.path()), clock),
          ctx(settings, boxes ? *boxes : prompter, clock, link, ports,
              SerialMeterPort::factory(folder.path()), folder.path()) {}

    // Starts the meter and opens the link on it; a benchmark cannot go on without either, so it ends here
    // with the reason.
    void start() {
        std::string error;
        if (!meter.start(&error) || !meter.registerCom(folder.path().toStdString(), 1, &error)) {
            std::fprintf(stderr, "simulated meter: %s\n", error.c_str());
            std::exit(1);
        }
        openLink();
        ctx.flags.CommActive = true;
    }
    void openLink() {
        if (!link.openPort(1).ok()) {
            std::fprintf(stderr, "link port did not open\n");
            std::exit(1);
        }
    }
};

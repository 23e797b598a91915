#pragma once

#include "context/app_context.h"
#include "context/meter_session.h"
#include "link/com_port_map.h"
#include "support/memory_settings.h"
#include "support/missing_controls.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The program's context on the simulated meter, as the main window leaves it once started: the meter
// identified, the catalogue built, the units read. For the windows that the configuration window opens.
struct ContextRig {
    SimFixture sim;
    QTemporaryDir programDir;
    MemorySettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<ComPortMap> ports;
    std::unique_ptr<AppContext> ctx;

    explicit ContextRig(sim::SimOptions options = {}) : sim(std::move(options)) {}

    bool start() {
        FailOnMissingControls();
        QString why;
        if (!sim.start(&why)) {
            qWarning() << "simulator:" << why;
            return false;
        }
        ports = std::make_unique<ComPortMap>(sim.portDir.path());
        ctx = std::make_unique<AppContext>(settings, prompter, sim.clock, *sim.link, *ports,
                                           sim.portFactory(), programDir.path());
        IdentifyMeter(ctx->link, ctx->identity);
        BuildCatalogue(ctx->catalogue, ctx->identity.MeterVersionText);
        ctx->reads.RefreshUnitNames();
        // Logged in at the master level, as the password gate leaves the meter before Configure.
        sim.meter->setParam(17, "4");
        sim.meter->clearTranscript();
        return true;
    }

    QStringList writes() const { return sim.writes(); }
};

#pragma once

#include "catalogue/param_catalogue.h"
#include "config/config_backup.h"
#include "config/config_meter.h"
#include "context/access_control.h"
#include "context/meter_session.h"
#include "link/param_reads.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"

#include <QStringList>

#include <memory>

// The configuration procedures against the simulated meter over a real pseudo-terminal: identified, its
// units read and logged in, as the main window leaves them before Configure.
struct ConfigRig {
    SimFixture sim;
    ScriptedPrompter prompter;
    Catalogue catalogue;
    std::unique_ptr<ParamReader> reads;
    MeterIdentity identity;
    AccessState access;

    explicit ConfigRig(sim::SimOptions options = {}) : sim(std::move(options)) {}

    bool start() {
        QString why;
        if (!sim.start(&why)) {
            qWarning() << "simulator:" << why;
            return false;
        }
        IdentifyMeter(*sim.link, identity);
        BuildCatalogue(catalogue, identity.MeterVersionText);
        reads = std::make_unique<ParamReader>(*sim.link, prompter, catalogue);
        reads->RefreshUnitNames();
        // Logged in at the master level, as the password gate leaves the meter before Configure.
        sim.meter->setParam(17, "4");
        sim.meter->clearTranscript();
        return true;
    }
    ConfigMeter meter() {
        return {*sim.link, *reads, identity, access, nullptr, nullptr, nullptr, QString()};
    }
    void set(int number, const char* value) { sim.meter->setParam(number, value); }

    // The writes the meter received: none may come from a refresh.
    QStringList writes() const { return sim.writes(); }
};

// What the restore asked and was told, line by line.
struct RestoreLog {
    QStringList progress;
    QStringList mismatches; // "line | last reply"
    MismatchChoice answer = MismatchChoice::Continue;

    RestoreProgress onProgress() {
        return [this](int index, int count, const QString& line) {
            progress << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(line);
        };
    }
    RestoreMismatch onMismatch() {
        return [this](const QString& line, const QString& reply) {
            mismatches << line + QStringLiteral(" | ") + reply;
            return answer;
        };
    }
};

#pragma once

#include "context/app_context.h"
#include "link/com_port_map.h"
#include "main/form_com_select.h"
#include "main/form_main.h"
#include "support/memory_settings.h"
#include "support/missing_controls.h"
#include "support/scripted_prompter.h"
#include "support/sim_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// Clicks a button of the port window as soon as the window shows.
inline void answerPortWindow(const char* buttonName, std::function<void()> before = {}) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, buttonName, before] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<Form_com_select*>(w);
            if (!window || !window->isVisible())
                continue;
            // The scan runs inside the window's load; answer once it has preselected a port.
            auto* button = window->findChild<QPushButton*>(QString::fromLatin1(buttonName));
            if (button && button->isEnabled()) {
                poll->stop();
                poll->deleteLater();
                if (before)
                    before();
                button->click();
                return;
            }
        }
    });
    poll->start(20);
}

struct MainFixture {
    SimFixture sim;
    QTemporaryDir programDir;
    MemorySettings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<ComPortMap> ports;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Form_main> window;

    // The window asks through the scripted prompter unless another one is handed in (real dialogs).
    explicit MainFixture(sim::SimOptions options = {}, bool withTemplate = true, Prompter* boxes = nullptr)
        : sim(options) {
        FailOnMissingControls();
        QString why;
        if (!sim.start(&why, false))
            qFatal("simulated meter: %s", qPrintable(why));
        if (withTemplate) {
            QFile file(programDir.filePath("valix_certificate_template.xls"));
            file.open(QIODevice::WriteOnly);
        }
        ports = std::make_unique<ComPortMap>(sim.portDir.path());
        ctx.reset(new AppContext{settings, boxes ? *boxes : prompter, sim.clock, *sim.link, *ports,
                                 sim.portFactory(), programDir.path()});
        window = std::make_unique<Form_main>(*ctx);
    }

    // Runs the start-up through the port window and forgets what the meter received so far.
    bool startRunning() {
        answerPortWindow("Command_ok");
        if (window->load() != Form_main::LoadResult::Running)
            return false;
        sim.meter->clearTranscript();
        return true;
    }
};

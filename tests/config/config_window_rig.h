#pragma once

#include "config/form_unit_select1.h"
#include "config/form_unit_select1_opener.h"
#include "platform/widget_printer.h"
#include "support/main_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

// The program as main() assembles it, with the configuration window behind Configure.
struct ConfigWindowRig {
    MainFixture f;
    QTemporaryDir printDir;
    PdfFilePrinter pdf{printDir.filePath("form.pdf")};
    std::unique_ptr<ConfigWindowOpener> opener;

    explicit ConfigWindowRig(sim::SimOptions options = {}, Printer* printer = nullptr)
        : f(std::move(options)) {
        opener = std::make_unique<ConfigWindowOpener>(*f.ctx, printer ? *printer : pdf);
        MainWindowOpeners openers;
        openers.configuration = [this] { opener->open(); };
        f.window->setOpeners(openers);
    }
    // Starts the program and lets it read the meter's units once, as it does before anyone can click.
    bool start() {
        if (!f.startRunning())
            return false;
        f.sim.clock.advanceMs(501);
        f.window->pollingTick();
        return true;
    }
    // Starts the program and clicks Configure with the password given.
    form_unit_select1* configure(const QString& password = QStringLiteral("4093")) {
        if (!start())
            return nullptr;
        f.prompter.inputAnswers << password;
        f.window->findChild<QPushButton*>("Command_cfg")->click();
        return opener->window();
    }
    QString text(const char* name) const {
        auto* box = opener->window()->findChild<QLineEdit*>(QString::fromLatin1(name));
        return box ? box->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }
    QStringList writes() const { return f.sim.writes(); }
};

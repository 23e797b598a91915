/*
 * Logs in to the meter and keeps the outcome in the shared AccessState. passGate() goes on at once
 * with a held password, and otherwise runs the full log-in, which sends the password and then
 * reads back the level it was granted. A failed log-in stores "-", which counts as no password, so
 * the next attempt asks again.
 */
#include "context/access_control.h"

#include "context/access_codes.h"
#include "link/meter_link.h"
#include "link/reply_fields.h"
#include "platform/prompter.h"

#include <tuple>

namespace {
const QString kRejected = QStringLiteral("-");
}

AccessControl::AccessControl(MeterLink& link, Prompter& prompter, const SettingsStore& settings,
                             AccessState& state)
    : link_(link), prompter_(prompter), settings_(settings), state_(state) {}

bool AccessControl::holdsNoPassword() const {
    return state_.CurrentPassword.isEmpty() || state_.CurrentPassword == kRejected;
}

bool AccessControl::currentIsMasterPassword() const {
    return state_.CurrentPassword == MasterPassword(settings_);
}

bool AccessControl::passGate() {
    return !holdsNoPassword() || EnterAndCheckPassword();
}

bool AccessControl::EnterAndCheckPassword() {
    // A password already held is sent again without a prompt; TakeReopenedMeter relies on this to
    // log in anew.
    if (holdsNoPassword())
        state_.CurrentPassword = prompter_.password(QStringLiteral("Enter Password:"),
                                                    QStringLiteral("Q-7300View Password Entry"));

    // The entry codes are the program's own; the meter gets the master password in their place.
    if (IsAccessCode(settings_, AccessCode::FactoryEntry, state_.CurrentPassword)) {
        state_.FactoryMode = true;
        // From here on currentIsMasterPassword() is true as well, since the typed entry code is
        // not kept.
        state_.CurrentPassword = MasterPassword(settings_);
    } else if (IsAccessCode(settings_, AccessCode::EngineeringEntry, state_.CurrentPassword)) {
        state_.EngineeringMode = true;
        state_.CurrentPassword = MasterPassword(settings_);
    }

    QString reply;
    // Only a missing answer fails here; what the reply says is not examined, as the level read
    // next decides.
    if (!link_.TransactAndSettle(QStringLiteral("S 024 ") + state_.CurrentPassword + QLatin1Char('\r'),
                                 reply)) {
        prompter_.message(QStringLiteral("No Answer Detected"), kAppTitle, PromptButtons::Ok);
        state_.CurrentPassword = kRejected;
        return false;
    }

    // A failed read leaves the reply empty, which reads as level 0.
    std::ignore = link_.MeterTransact(QStringLiteral("R 017\r"), reply);
    // The level is the one digit after "R 17 ".
    state_.AccessLevel = static_cast<qint32>(ReplyWhole(reply, 6, 1));
    // For "R 17 2" the sixth character gives level 2. Level 0 means refused, and a failed read
    // ends the same way, with the "Wrong password" message.
    if (state_.AccessLevel != 0)
        return true;
    prompter_.message(QStringLiteral("Wrong password"), kAppTitle, PromptButtons::Ok);
    state_.CurrentPassword = kRejected;
    return false;
}

/*
 * Reads a new access code from standard input and stores it under the given name. The name is
 * checked before any input is read, so an unknown one fails without a prompt. Prompts and messages
 * go to stderr; the result is 0 on success and 2 for an unknown name or an empty code.
 */
#include "app/access_code_option.h"

#include "context/access_codes.h"
#include "platform/secret_settings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::string ReadLineUnechoed() {
    termios saved{};
    // With piped input there is no prompt and no terminal setting to change or restore.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fprintf(stderr, "New code: ");
        termios quiet = saved;
        // Only the echo goes off; line editing and Ctrl+C keep working.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // Input with CR LF line ends leaves a CR after getline(), which would otherwise become part of
    // the code.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

int SetAccessCodeFromInput(SecretKeepingSettings& settings, const QString& name) {
    const bool master = name == QLatin1String("MasterPassword");
    const std::optional<AccessCode> code = AccessCodeFromKey(name);
    // Past this check code holds a value whenever master is false, which the *code below relies
    // on.
    if (!master && !code) {
        std::fprintf(stderr,
                     "Q7300View: unknown access code \"%s\"; one of MasterPassword, FactoryEntryCode, "
                     "EngineeringEntryCode, SaveRestorePassword, LevelOnePassword\n",
                     qPrintable(name));
        return 2;
    }
    const QString value = QString::fromStdString(ReadLineUnechoed());
    // End of input without any text also lands here, so the stored code stays as it was.
    if (value.isEmpty()) {
        std::fprintf(stderr, "Q7300View: an empty code was not stored\n");
        return 2;
    }
    if (master)
        SetMasterPassword(settings, value); // the meter needs it as typed
    else
        SetAccessCode(settings, *code, value);
    std::fprintf(stderr, "Q7300View: %s changed (kept in %s)\n", qPrintable(name),
                 qPrintable(settings.whereKept(kAccessSection, name)));
    return 0;
}

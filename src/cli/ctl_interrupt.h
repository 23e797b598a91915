#pragma once

// Ctrl+C (or a TERM signal, or the terminal closing) asks a long command to stop: it finishes the sample it
// is taking, completes its file and ends normally. A second Ctrl+C ends the tool at once, as usual.
class CtlInterrupt {
public:
    CtlInterrupt();
    ~CtlInterrupt();
    CtlInterrupt(const CtlInterrupt&) = delete;
    CtlInterrupt& operator=(const CtlInterrupt&) = delete;

    bool requested() const;
    // Waits milliseconds with events running; false when a stop was asked for before they passed.
    bool waitMs(int milliseconds) const;
};

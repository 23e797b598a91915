#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The signals that ask a desktop program to end (SIGTERM from a logout or a shutdown, SIGHUP from a closed
// terminal, SIGINT from Ctrl+C) end it as its own Exit does, so a meter is logged out of and a data log
// saved instead of lost. The signal only leaves a mark; what it asks for runs in the event loop. A second
// signal of the kind, while the first is still being carried out, ends the program at once.
class EndSignals : public QObject {
public:
    EndSignals();
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // What an end signal does; until it is set, the event loops running are left.
    void onEnd(std::function<void()> end);
    // An end signal came.
    bool requested() const { return requested_; }

private:
    void received();

    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> end_;
    bool requested_ = false;
};

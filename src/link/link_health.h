#pragma once

#include <QDateTime>
#include <QString>

// How the conversation with the meter is going, for the technician to see at a glance: whether it answers,
// since when it has not, when it came back, and what went wrong how often. A reply that never came and a
// reply that came wrong (checksum, echo, stray characters) call for different remedies (cable or power
// against noise or settings), so they are counted apart.
struct LinkHealth {
    enum class State {
        Waiting,     // the port is open but nothing has been asked yet
        Connected,   // the last transaction was answered
        NoReply,     // the last transaction went unanswered; since: when the silence began
        Reconnected, // answers again after a silence or a lost port; since: when they came back
    };
    State state = State::Waiting;
    QDateTime since;
    qint64 noReplies = 0;  // attempts that got no whole reply in time
    qint64 badReplies = 0; // attempts answered with a wrong checksum, a wrong echo or stray characters

    // The state after one transaction ended at now.
    void transactionEnded(bool answered, const QDateTime& now);

    friend bool operator==(const LinkHealth&, const LinkHealth&) = default;
};

// "connected", "no reply since 14:03:12", "reconnected at 14:05:40" (times in the user's 24-hour form).
QString LinkStateText(const LinkHealth& health);
// "errors: 3 no reply, 1 bad reply".
QString LinkErrorText(const LinkHealth& health);

/*
 * Derives the link state from how each transaction ended and puts state and error counts into
 * words. since is set only when a silence begins or ends.
 */
#include "link/link_health.h"

void LinkHealth::transactionEnded(bool answered, const QDateTime& now) {
    if (answered) {
        if (state == State::NoReply) {
            state = State::Reconnected;
            // Later answers leave Reconnected and its time as they are, until the next silence.
            since = now;
        } else if (state == State::Waiting) {
            state = State::Connected;
        }
    } else if (state != State::NoReply) {
        // Further failures skip this branch: misses at 14:03:12 and 14:03:20 still show 14:03:12.
        state = State::NoReply;
        since = now;
    }
}

QString LinkStateText(const LinkHealth& health) {
    const QString time = health.since.toString(QStringLiteral("HH:mm:ss"));
    switch (health.state) {
    case LinkHealth::State::Waiting:
        return QStringLiteral("waiting for the meter");
    case LinkHealth::State::Connected:
        return QStringLiteral("connected");
    case LinkHealth::State::NoReply:
        return QStringLiteral("no reply since ") + time;
    case LinkHealth::State::Reconnected:
        return QStringLiteral("reconnected at ") + time;
    }
    return QString();
}

QString LinkErrorText(const LinkHealth& health) {
    return QStringLiteral("errors: %1 no reply, %2 bad %3")
        .arg(health.noReplies)
        .arg(health.badReplies)
        .arg(health.badReplies == 1 ? QStringLiteral("reply") : QStringLiteral("replies"));
}

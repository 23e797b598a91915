#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The communication log: a ring of time-stamped lines over slots 0 to 9998 (9999 lines); the two slots
// after it stay empty, so a file written from the ring stops at the first empty slot.
class CommLogRing {
public:
    static constexpr int kSlots = 10001;
    static constexpr int kRingSize = 9999;

    CommLogRing();
    void append(const QDateTime& when, const QString& text);
    const QString& slot(int index) const { return slots_[static_cast<size_t>(index)]; }
    int next() const { return next_; }
    // The slots in slot order up to the first empty one (the order in which the log is saved).
    QStringList lines() const;
    // "dd/mm/yy hh:mm:ss " with the user's date and time separators.
    QString stamp(const QDateTime& when) const;

private:
    std::vector<QString> slots_;
    int next_ = 0;
    QChar dateSeparator_;
    QChar timeSeparator_;
};

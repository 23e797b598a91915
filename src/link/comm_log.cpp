/*
 * Keeps the communication log in a fixed set of slots that is written in a circle. The constructor
 * reads the separators from the system locale once, append stamps a text and stores it at next_,
 * and lines reads from slot 0. After a wrap the newest lines therefore come before older ones in
 * what lines returns.
 */
#include "link/comm_log.h"

#include <QLocale>

// The first character of a locale format that is not part of a field: the user's separator.
static QChar separatorOf(const QString& format, QChar fallback) {
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char(' '))
            return c;
    return fallback;
}

CommLogRing::CommLogRing() : slots_(kSlots) {
    const QLocale locale = QLocale::system();
    dateSeparator_ = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    timeSeparator_ = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

void CommLogRing::append(const QDateTime& when, const QString& text) {
    // The stamp keeps the slot from being empty even for an empty text, so lines() does not stop
    // there.
    slots_[static_cast<size_t>(next_)] = stamp(when) + QLatin1Char(' ') + text;
    if (++next_ > kRingSize - 1)
        next_ = 0;
}

QStringList CommLogRing::lines() const {
    QStringList out;
    for (const QString& line : slots_) {
        if (line.isEmpty())
            break;
        out << line;
    }
    return out;
}

QString CommLogRing::stamp(const QDateTime& when) const {
    const QChar d = dateSeparator_;
    const QChar t = timeSeparator_;
    const QDate date = when.date();
    const QTime time = when.time();
    // The remainder cuts a year to two digits: 2031 gives "31", and 5 gives "05".
    auto two = [](int v) { return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + d + two(date.month()) + d + two(date.year()) + QLatin1Char(' ') +
           two(time.hour()) + t + two(time.minute()) + t + two(time.second()) + QLatin1Char(' ');
}

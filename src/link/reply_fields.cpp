/*
 * Cuts fields out of a reply by position or by its second blank and reads numbers from them; the
 * views returned point into the caller's reply, which must outlive them.
 */
#include "link/reply_fields.h"

#include "util/leading_number.h"

QStringView ReplyText(const QString& reply, qsizetype pos, qsizetype length) {
    // Positions below 1 count as 1; in "R 12 71.5" position 6 becomes index 5, giving "71.5".
    const qsizetype start = std::max<qsizetype>(pos, 1) - 1;
    if (start >= reply.size())
        return {};
    const qsizetype left = reply.size() - start;
    return QStringView(reply).mid(start, length < 0 ? left : std::min(length, left));
}

double ReplyNumber(const QString& reply, qsizetype pos, qsizetype length) {
    return LeadingNumber(ReplyText(reply, pos, length));
}

// A field of 12.5 gives 12, and 13.5 gives 14.
long long ReplyWhole(const QString& reply, qsizetype pos, qsizetype length) {
    return RoundHalfEven(ReplyNumber(reply, pos, length));
}

qsizetype ValueBlank(const QString& reply) {
    const qsizetype first = reply.indexOf(u' ');
    return first < 0 ? -1 : reply.indexOf(u' ', first + 1);
}

QStringView ReplyValue(const QString& reply) {
    const qsizetype blank = ValueBlank(reply);
    return blank < 0 ? QStringView() : QStringView(reply).mid(blank + 1);
}

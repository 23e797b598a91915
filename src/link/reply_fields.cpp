#include "link/reply_fields.h"

#include "util/leading_number.h"

QStringView ReplyText(const QString& reply, qsizetype pos, qsizetype length) {
    const qsizetype start = std::max<qsizetype>(pos, 1) - 1;
    if (start >= reply.size())
        return {};
    const qsizetype left = reply.size() - start;
    return QStringView(reply).mid(start, length < 0 ? left : std::min(length, left));
}

double ReplyNumber(const QString& reply, qsizetype pos, qsizetype length) {
    return LeadingNumber(ReplyText(reply, pos, length));
}

long long ReplyWhole(const QString& reply, qsizetype pos, qsizetype length) {
    return RoundHalfEven(ReplyNumber(reply, pos, length));
}

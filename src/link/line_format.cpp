#include "link/line_format.h"

#include "util/leading_number.h"

#include <algorithm>

static char hexDigit(int v) {
    return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10);
}

QByteArray LineChecksum(const QByteArray& text) {
    unsigned char x = 0;
    for (char c : text) {
        x ^= static_cast<unsigned char>(c);
        if (c == '\r')
            break;
    }
    QByteArray digits(2, '0');
    digits[0] = hexDigit(x / 16);
    digits[1] = hexDigit(x % 16);
    return digits;
}

QString LineChecksum(const QString& text) {
    return QString::fromLatin1(LineChecksum(text.toLatin1()));
}

bool ReplyChecksumOk(const QByteArray& raw) {
    if (raw.size() < 5)
        return false;
    return raw.right(2) == LineChecksum(raw);
}

void CutAtCr(QString& text) {
    const qsizetype p = text.indexOf(QLatin1Char('\r'));
    if (p >= 0)
        text.truncate(p);
}

std::optional<int> CommandParameter(const QString& command) {
    if (command.size() > 30 || command.indexOf(QLatin1Char(' ')) != 1)
        return std::nullopt;
    // Without a second blank the number runs up to the command's last character (its carriage return).
    qsizetype end = command.indexOf(QLatin1Char(' '), 2);
    if (end < 0)
        end = command.size() - 1;
    if (end > 5)
        return std::nullopt;
    const long long n = RoundHalfEven(LeadingNumber(QStringView(command).mid(2, end - 2)));
    if (n > 700)
        return std::nullopt;
    return static_cast<int>(n);
}

bool ReplyAnswers(const QString& reply, QChar letter, int parameter) {
    if (reply.isEmpty() || reply.size() > 30 || reply[0] != letter || reply.indexOf(QLatin1Char(' ')) != 1)
        return false;
    const qsizetype second = reply.indexOf(QLatin1Char(' '), 2);
    if (second < 3 || second > 5)
        return false;
    const QStringView echoed = QStringView(reply).mid(2, second - 2);
    if (!std::all_of(echoed.begin(), echoed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    return RoundHalfEven(LeadingNumber(echoed)) == parameter;
}

namespace {
const QString kMask = QStringLiteral("********");

// Where the parameter number of a command or echo ends: its second blank, or else its carriage return.
qsizetype NumberEnd(QStringView line) {
    qsizetype end = line.indexOf(u' ', 2);
    const qsizetype cr = line.indexOf(u'\r');
    if (end < 0 || (cr >= 0 && cr < end))
        end = cr;
    return end;
}
} // namespace

bool CarriesPassword(const QString& command) {
    const std::optional<int> parameter = CommandParameter(command);
    return !parameter || *parameter == 24 || *parameter == 42;
}

QString MaskedRequest(const QString& line) {
    const qsizetype end = NumberEnd(line);
    if (line.indexOf(QLatin1Char(' ')) != 1 || end < 0)
        return line.left(1) + u' ' + kMask;
    // Nothing after the number but the line's end: a read, which carries no password.
    if (line[end] == u'\r')
        return line;
    return line.left(end) + u' ' + kMask;
}

QString MaskedReply(const QString& raw) {
    // Letter, blank, digits: the echo as the meter writes it; anything else is masked whole.
    const qsizetype end = NumberEnd(raw);
    const bool echo =
        raw.size() >= 3 && raw[0].isLetter() && raw[1] == u' ' && end > 2 &&
        std::all_of(raw.begin() + 2, raw.begin() + end, [](QChar c) { return c >= u'0' && c <= u'9'; });
    return echo ? raw.left(end) + u' ' + kMask : kMask;
}

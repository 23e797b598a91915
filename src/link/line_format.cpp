#include "link/line_format.h"

#include "util/leading_number.h"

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

QString MaskedForLog(const QString& line) {
    // Letter, blank, number, blank: the number decides whether the rest is a password.
    if (line.size() < 4 || line[1] != QLatin1Char(' '))
        return line;
    const qsizetype numberEnd = line.indexOf(QLatin1Char(' '), 2);
    if (numberEnd < 0)
        return line;
    bool ok = false;
    const int number = line.mid(2, numberEnd - 2).toInt(&ok);
    if (!ok || (number != 24 && number != 42))
        return line;
    // A fixed count, so the log does not tell the password's length either.
    return line.left(numberEnd + 1) + QStringLiteral("********");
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
    return RoundHalfEven(LeadingNumber(QStringView(reply).mid(2, second - 2))) == parameter;
}

// The line format, command and reply checks, password masking and the log ring: plain functions, no port.
#include "link/comm_log.h"
#include "link/line_format.h"
#include "util/leading_number.h"

#include <QRegularExpression>
#include <QTest>

// Each data function lists named rows, and the test of the same name runs once for each row, so a
// new case is normally just one more row.
class LineFormatTest : public QObject {
    Q_OBJECT
private slots:
    // The checksum is the exclusive or of the bytes up to and including the CR, as two upper-case
    // hex digits. For R 059 and CR the running value goes 52, 72, 42, 77, 4E and, with the CR, 43.
    void checksum_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("checksum");
        QTest::newRow("read 59") << QByteArray("R 059\r") << QByteArray("43");
        QTest::newRow("read 12") << QByteArray("R 012\r") << QByteArray("4C");
        QTest::newRow("reset total") << QByteArray("S 57 2\r") << QByteArray("6E");
        QTest::newRow("reply") << QByteArray("R 12 71.5\r") << QByteArray("41");
        // The two digits after the CR are a received checksum and must stay out of the sum;
        // counted in, they would turn 41 into 44.
        QTest::newRow("stops at CR") << QByteArray("R 12 71.5\r41") << QByteArray("41");
        QTest::newRow("below 16 keeps its zero") << QByteArray("Q") << QByteArray("51");
        // Two equal bytes cancel out, and the result is still written with two digits.
        QTest::newRow("zero") << QByteArray("AA") << QByteArray("00");
    }
    void checksum() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, checksum);
        QCOMPARE(LineChecksum(line), checksum);
        // The text overload has to agree with the byte one.
        QCOMPARE(LineChecksum(QString::fromLatin1(line)), QString::fromLatin1(checksum));
    }

    // The digits after the CR must match the sum of what comes before and must also end the reply:
    // two extra bytes spoil an otherwise correct one.
    void replyChecksum_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("ok");
        QTest::newRow("good") << QByteArray("R 12 71.5\r41") << true;
        QTest::newRow("wrong digit") << QByteArray("R 12 71.5\r42") << false;
        QTest::newRow("short") << QByteArray("R\r52") << false;
        QTest::newRow("bytes after checksum") << QByteArray("R 12 71.5\r41xy") << false;
        QTest::newRow("no checksum") << QByteArray("R 12 71.5\r") << false;
    }
    void replyChecksum() {
        QFETCH(QByteArray, raw);
        QFETCH(bool, ok);
        QCOMPARE(ReplyChecksumOk(raw), ok);
    }

    // A command that fails the shape test has no parameter number, so one result tells both
    // whether it may be sent and what it addresses.
    void commandShape_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("parameter"); // -1: never sent
        QTest::newRow("leading zeros") << "R 059\r" << 59;
        QTest::newRow("plain") << "R 12\r" << 12;
        QTest::newRow("write") << "S 57 2\r" << 57;
        QTest::newRow("log-in") << "S 024 4093\r" << 24;
        // 700 is the last number accepted; the row below is the first one refused.
        QTest::newRow("highest") << "R 700\r" << 700;
        QTest::newRow("above 700") << "R 701\r" << -1;
        QTest::newRow("four digits") << "R 1000\r" << -1;
        QTest::newRow("no blank") << "R59\r" << -1;
        // The CR counts towards the length: 5 characters, 25 fillers and the CR make 31, one too
        // many. The next row, with 24 fillers, makes 30 and passes.
        QTest::newRow("31 characters") << QString("S 42 " + QString(25, 'x') + "\r") << -1;
        QTest::newRow("30 characters") << QString("S 42 " + QString(24, 'x') + "\r") << 42;
    }
    void commandShape() {
        QFETCH(QString, command);
        QFETCH(int, parameter);
        const std::optional<int> n = CommandParameter(command);
        QCOMPARE(n.value_or(-1), parameter);
    }

    // A reply answers a request only if it echoes the letter and the number and has a value after
    // them. This keeps a late or garbled reply from being taken for the reading asked for.
    void replyAnswers_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("echo") << "R 12 71.5" << 12 << true;
        // The numbers are compared by value, so 012 matches 12, but only once they are known to
        // consist of digits.
        QTest::newRow("echo with leading zero") << "R 012 71.5" << 12 << true;
        QTest::newRow("other letter") << "S 12 71.5" << 12 << false;
        QTest::newRow("lower case") << "r 12 71.5" << 12 << false;
        QTest::newRow("other number") << "R 13 71.5" << 12 << false;
        QTest::newRow("no value") << "R 12" << 12 << false;
        // The limit is again 30 characters: 5 before the digits and 26 digits make 31.
        QTest::newRow("31 characters") << QString("R 12 " + QString(26, '1')) << 12 << false;
        QTest::newRow("garbage first") << "#R 12 71.5" << 12 << false;
        QTest::newRow("zero") << "R 0 5" << 0 << true;
        // Read by value these would all be 0.
        QTest::newRow("question mark for zero") << "R ? 5" << 0 << false;
        // The NUL is joined in as a QChar because a plain string literal would end there.
        QTest::newRow("NUL for zero") << QString("R ") + QChar(0) + QString(" 5") << 0 << false;
        QTest::newRow("sign") << "R -0 5" << 0 << false;
        QTest::newRow("point") << "R 0. 5" << 0 << false;
    }
    void replyAnswers() {
        QFETCH(QString, reply);
        QFETCH(int, parameter);
        QFETCH(bool, accepted);
        QCOMPARE(ReplyAnswers(reply, QLatin1Char('R'), parameter), accepted);
    }

    // Which commands carry a password, and how their request is logged.
    void passwordRequestsMasked_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("request");
        QTest::newRow("log-in") << "S 024 4093\r" << true << "S 024 ********";
        // This is no valid number for a command, yet the line is still masked: when in doubt the
        // log hides the value.
        QTest::newRow("odd number") << "S 24. 4093\r" << true << "S 24. ********";
        QTest::newRow("user password") << "S 42 secret\r" << true << "S 42 ********";
        // A read request holds no password, so it is logged unchanged. It still counts as carrying
        // one, because the reply will contain it.
        QTest::newRow("user password read") << "R 042\r" << true << "R 042\r";
        // Without the blank no number can be told apart, so everything after the letter is hidden.
        QTest::newRow("not a command") << "S24 4093\r" << true << "S ********";
        QTest::newRow("other parameter") << "S 29 4093\r" << false << "";
        // Only the number in the parameter's place decides; a 24 within the value does not.
        QTest::newRow("log-in in the value") << "S 29 24 4093\r" << false << "";
    }
    void passwordRequestsMasked() {
        QFETCH(QString, command);
        QFETCH(bool, masked);
        QFETCH(QString, request);
        QCOMPARE(CarriesPassword(command), masked);
        // Rows that are not masked have no expected request, so the masking is not called for
        // them. The number of stars is fixed at eight, which hides the password's length: 4093 and
        // secret look alike.
        if (masked)
            QCOMPARE(MaskedRequest(command), request);
    }

    // A reply or error line to such a command keeps the echo's letter and number only when it starts with
    // them; the rest, checksum included, never shows.
    void passwordRepliesMasked_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("logged");
        QTest::newRow("echo") << "S 24 4093\r7B"
                              << "S 24 ********";
        // The checksum goes too, since it is computed over the password and would tell something
        // about it.
        QTest::newRow("read") << "R 42 secret\r00"
                              << "R 42 ********";
        // The echo is not at the very start, so no part of the line is taken as harmless and all
        // of it is hidden.
        QTest::newRow("noise first") << "\x01#S 24 4093\r7B"
                                     << "********";
        // A reply broken off before its CR may already hold part of the password.
        QTest::newRow("cut short") << "S 24 40"
                                   << "S 24 ********";
        QTest::newRow("nothing") << ""
                                 << "********";
    }
    void passwordRepliesMasked() {
        QFETCH(QString, raw);
        QFETCH(QString, logged);
        QCOMPARE(MaskedReply(raw), logged);
    }

    // The text is changed in place: the CR and the checksum after it go, and a text without a CR
    // stays as it is.
    void cutAtCr() {
        QString a = "R 12 71.5\r41";
        CutAtCr(a);
        QCOMPARE(a, QString("R 12 71.5"));
        QString b = "no return";
        CutAtCr(b);
        QCOMPARE(b, QString("no return"));
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("blanks first") << " 12.5" << 12.5;
        QTest::newRow("point first") << " .5" << 0.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An exponent sign without digits is not part of the number, so the 1 before it still
        // counts.
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        QTest::newRow("unit after") << "71.5 Deg F" << 71.5;
        // Text that does not start with a number gives 0, and NaN is treated as such text, so it
        // cannot spread into later sums.
        QTest::newRow("NaN") << "NaN" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Both are exact in binary
    // and therefore real ties, while 12.4999 is rounded the ordinary way.
    void roundHalfEven() {
        QCOMPARE(RoundHalfEven(2.5), 2LL);
        QCOMPARE(RoundHalfEven(3.5), 4LL);
        QCOMPARE(RoundHalfEven(-0.5), 0LL);
        QCOMPARE(RoundHalfEven(12.4999), 12LL);
    }

    void logRingWraps() {
        CommLogRing log;
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Fills each slot once, with its own index as the text, so that an overwritten slot can be
        // told from an untouched one.
        for (int i = 0; i < CommLogRing::kRingSize; ++i)
            log.append(when, QString::number(i));
        // The next position has wrapped to the start, though nothing has been overwritten yet.
        QCOMPARE(log.next(), 0);
        // Positions past the end give an empty text instead of reading outside the ring.
        QVERIFY(log.slot(CommLogRing::kRingSize).isEmpty());
        QVERIFY(log.slot(CommLogRing::kRingSize + 1).isEmpty());
        log.append(when, QStringLiteral("10000th"));
        // The extra line replaces the oldest one, in slot 0, while slot 1 keeps its text and the
        // number of lines stays at the ring's size.
        QVERIFY(log.slot(0).endsWith(QLatin1String(" 10000th")));
        QVERIFY(log.slot(1).endsWith(QLatin1String(" 1")));
        QCOMPARE(log.lines().size(), CommLogRing::kRingSize);
        // Two-digit fields, a trailing blank after the time, then one more blank before the text.
        const QString stamp = log.stamp(when);
        // The order is day, month, two-digit year, then the time. The test time uses a different
        // number for each field, so swapped fields would show, and the separators may be any
        // non-digit.
        QVERIFY2(QRegularExpression(QStringLiteral("^04\\D03\\D26 05\\D06\\D07 $")).match(stamp).hasMatch(),
                 qPrintable(stamp));
        QCOMPARE(log.slot(0), stamp + QStringLiteral(" 10000th"));
    }
};

// Nothing here opens a window or a port, so the program runs without a display.
QTEST_GUILESS_MAIN(LineFormatTest)
#include "test_line_format.moc"

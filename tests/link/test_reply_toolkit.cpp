// Assembling a reply from the pieces it arrives in, and reading its fields by position.
#include "link/reply_assembler.h"
#include "link/reply_fields.h"

#include <QTest>

// Feeds one reply to ReplyAssembler cut at different places, and reads fields out of whole replies
// with ReplyText, ReplyNumber and ReplyWhole. Qt Test runs a slot once for each row that the slot
// of the same name ending in _data has added.
class ReplyToolkitTest : public QObject {
    Q_OBJECT
private slots:
    // Pieces as a port hands them over, and the status after each one ("i" incomplete, "o" ok, "c" checksum
    // error).
    void assembly_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("checksums");
        // One letter per piece, so this text must be as long as the list of pieces.
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QByteArray>("whole");
        // The two characters after the CR are the checksum in hexadecimal. XOR over the character
        // codes of "R 12 71.5", CR included, gives 0x41.
        QTest::newRow("at once") << QList<QByteArray>{"R 12 71.5\r41"} << true << "o"
                                 << QByteArray("R 12 71.5\r41");
        QTest::newRow("cut before the CR")
            << QList<QByteArray>{"R 12 71", ".5", "\r41"} << true << "iio" << QByteArray("R 12 71.5\r41");
        // With checksums on, the CR does not end the reply; two more characters have to arrive
        // first.
        QTest::newRow("cut between the CR and the checksum")
            << QList<QByteArray>{"R 12 71.5\r", "41"} << true << "io" << QByteArray("R 12 71.5\r41");
        QTest::newRow("cut inside the checksum")
            << QList<QByteArray>{"R 12 71.5\r4", "1"} << true << "io" << QByteArray("R 12 71.5\r41");
        QTest::newRow("wrong checksum")
            << QList<QByteArray>{"R 12 71.5\r", "42"} << true << "ic" << QByteArray("R 12 71.5\r42");
        // What comes with the reply beyond its checksum stays part of it, and spoils the checksum test.
        QTest::newRow("extra characters")
            << QList<QByteArray>{"R 12 71.5\r41xy"} << true << "c" << QByteArray("R 12 71.5\r41xy");
        // With checksums off, the CR itself completes the reply.
        QTest::newRow("without checksums")
            << QList<QByteArray>{"R 12 7", "1.5\r"} << false << "io" << QByteArray("R 12 71.5\r");
        // 52 is the code of "R" alone; with the CR taken into the XOR it would be 5F. The line is
        // complete but its checksum fails.
        QTest::newRow("short line") << QList<QByteArray>{"R\r", "52"} << true << "ic" << QByteArray("R\r52");
    }
    void assembly() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, checksums);
        QFETCH(QString, statuses);
        QFETCH(QByteArray, whole);
        ReplyAssembler assembler(checksums);
        QString seen;
        for (const QByteArray& piece : pieces) {
            switch (assembler.feed(piece)) {
            case ReplyAssembler::Status::Incomplete:
                seen += 'i';
                break;
            case ReplyAssembler::Status::Ok:
                seen += 'o';
                break;
            case ReplyAssembler::Status::ChecksumError:
                seen += 'c';
                break;
            }
        }
        QCOMPARE(seen, statuses);
        // The buffer is looked at before take(), which hands it over and leaves the assembler
        // empty and Incomplete, ready for the next reply.
        QCOMPARE(assembler.received(), whole);
        QCOMPARE(assembler.take(), whole);
        QCOMPARE(assembler.status(), ReplyAssembler::Status::Incomplete);
        QVERIFY(assembler.received().isEmpty());
    }

    // A whole reply is kept as it was; what arrives after it waits for the next one.
    void charactersAfterAWholeReply() {
        ReplyAssembler assembler;
        QCOMPARE(assembler.feed("R 12 71.5\r41"), ReplyAssembler::Status::Ok);
        // More input after a complete reply neither reopens it nor spoils its checksum, unlike
        // extra characters that come in the same piece as the checksum.
        QCOMPARE(assembler.feed("R 1"), ReplyAssembler::Status::Ok);
        QCOMPARE(assembler.received(), QByteArray("R 12 71.5\r41R 1"));
        QCOMPARE(assembler.take(), QByteArray("R 12 71.5\r41"));
        // The "R 1" left behind by take() joins this piece, and together they make the second
        // reply.
        QCOMPARE(assembler.feed("2 71.5\r41"), ReplyAssembler::Status::Ok);
        QCOMPARE(assembler.take(), QByteArray("R 12 71.5\r41"));
    }

    void fields_data() {
        QTest::addColumn<QString>("reply");
        // Positions count from 1, so 6 in "R 12 71.5" is the "7". A length of -1 reads to the end
        // of the reply.
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<long long>("whole");
        QTest::newRow("value of a two-digit number") << "R 12 71.5" << 6 << -1 << "71.5" << 71.5 << 72LL;
        // Halves go to the even neighbour: 70.5 gives 70, while 71.5 above gives 72.
        QTest::newRow("half-way to even") << "R 12 70.5" << 6 << -1 << "70.5" << 70.5 << 70LL;
        QTest::newRow("one digit") << "R 17 3" << 6 << 1 << "3" << 3.0 << 3LL;
        QTest::newRow("two characters") << "R 22 12 x" << 6 << 2 << "12" << 12.0 << 12LL;
        // Text that is no number reads as 0 instead of failing, and so does an empty field.
        QTest::newRow("from the first") << "R 65 Q-7300" << 1 << 1 << "R" << 0.0 << 0LL;
        QTest::newRow("text of a model") << "R 65 Q-7300" << 5 << -1 << " Q-7300" << 0.0 << 0LL;
        QTest::newRow("past the end") << "R 12" << 6 << -1 << "" << 0.0 << 0LL;
        // A length beyond the end is cut to what is there.
        QTest::newRow("longer than the reply") << "R 17 3" << 6 << 10 << "3" << 3.0 << 3LL;
        QTest::newRow("empty reply") << "" << 6 << 1 << "" << 0.0 << 0LL;
        QTest::newRow("position 0 reads as 1") << "12 R" << 0 << 2 << "12" << 12.0 << 12LL;
    }
    void fields() {
        QFETCH(QString, reply);
        QFETCH(int, pos);
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(long long, whole);
        QCOMPARE(ReplyText(reply, pos, length).toString(), text);
        QCOMPARE(ReplyNumber(reply, pos, length), number);
        QCOMPARE(ReplyWhole(reply, pos, length), whole);
    }
};

QTEST_GUILESS_MAIN(ReplyToolkitTest)
#include "test_reply_toolkit.moc"

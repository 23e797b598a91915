// The program's text files: Windows-1252 with CR LF, whatever the platform.
#include "util/text_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the text file functions down to the byte: writing and appending must give Windows-1252
// with CR LF after each line, and reading must accept CR LF, LF or CR. Bytes and PutBytes use
// QFile directly, so that a mistake common to writer and reader can't cancel itself out. For a
// file it can't open, Bytes returns a marker text instead of an empty array, which would look like
// an empty file. Each test works in a QTemporaryDir of its own, removed when the test ends.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool PutBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure as well. Without the Text flag Qt translates no line ends,
    // so the bytes reach the file as given on each platform.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TextFileTest : public QObject {
    Q_OBJECT
private slots:
    void write_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("readBack");
        QTest::newRow("two lines") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n")
                                   << QStringList{"a", "b"};
        QTest::newRow("e acute") << QStringList{"é"} << QByteArray("\xE9\r\n") << QStringList{"é"};
        QTest::newRow("euro sign") << QStringList{"5 €"} << QByteArray("5 \x80\r\n") << QStringList{"5 €"};
        // Reading back can't restore what the code page lacks, so readBack differs from lines in
        // the rows with a '?'.
        QTest::newRow("not in the code page")
            << QStringList{"Ω 温"} << QByteArray("? ?\r\n") << QStringList{"? ?"};
        // The emoji takes two QChars but must give one '?', so the encoder has to treat a
        // surrogate pair as a unit.
        QTest::newRow("outside the BMP is one character")
            << QStringList{"a😀b"} << QByteArray("a?b\r\n") << QStringList{"a?b"};
        // A genuine 0x1A must survive while the character beside it is replaced. An encoder that
        // marks unknown characters with 0x1A and swaps them for '?' afterwards would lose it.
        QTest::newRow("control 0x1A is kept beside a '?'")
            << QStringList{QString(QChar(0x1A)) + "Ω"} << QByteArray("\x1A?\r\n")
            << QStringList{QString(QChar(0x1A)) + "?"};
        // One empty line is two bytes and no lines are none, so the two lists stay distinct when
        // read back.
        QTest::newRow("empty line") << QStringList{""} << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("no lines") << QStringList{} << QByteArray() << QStringList{};
    }
    void write() {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, readBack);
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("out.txt"));
        // A longer old content shows that the file is replaced, not overwritten in place.
        QVERIFY(PutBytes(path, QByteArray(64, 'x')));

        QVERIFY(WriteTextLines(path, lines));
        QCOMPARE(Bytes(path), bytes);
        QCOMPARE(ReadTextLines(path), std::optional<QStringList>(readBack));
    }

    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        // After "a" come CR LF, CR LF and LF: the first ends "a", the other two each end an empty
        // line.
        QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\nb\r\n") << QStringList{"a", "", "", "b"};
        // Only CR followed by LF is a single end. In the reverse order LF ends "a" and CR ends an
        // empty line.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("code page") << QByteArray("\xE9\x80\xFC\r\n") << QStringList{"é€ü"};
        QTest::newRow("tabs kept") << QByteArray("a\tb\r\n") << QStringList{"a\tb"};
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("in.txt"));
        QVERIFY(PutBytes(path, bytes));
        QCOMPARE(ReadTextLines(path), std::optional<QStringList>(lines));
    }

    void append() {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("log.txt"));
        // The file doesn't exist yet, so the first append has to create it.
        QVERIFY(AppendTextLine(path, QStringLiteral("first")));
        QCOMPARE(Bytes(path), QByteArray("first\r\n"));
        QVERIFY(AppendTextLine(path, QStringLiteral("é €")));
        // The second call must add to the end, and encode just as WriteTextLines does.
        QCOMPARE(Bytes(path), QByteArray("first\r\n\xE9 \x80\r\n"));
    }

    void unusablePaths() {
        QTemporaryDir temp;
        const QString inMissingFolder = temp.filePath(QStringLiteral("missing/x.txt"));
        QVERIFY(!WriteTextLines(inMissingFolder, {QStringLiteral("a")}));
        QVERIFY(!AppendTextLine(inMissingFolder, QStringLiteral("a")));
        // A file that can't be read gives nullopt, whereas an empty file gives an empty list;
        // callers can tell them apart.
        QCOMPARE(ReadTextLines(inMissingFolder), std::nullopt);
        QCOMPARE(ReadTextLines(temp.filePath(QStringLiteral("absent.txt"))), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TextFileTest)
#include "test_text_file.moc"

// Tab-separated fields and the n-th occurrence search.
#include "util/text_fields.h"

#include <QTest>

// Pins down the edge cases of three string helpers: TabField picks a field by its 1-based number,
// PaddedTabField fills the result with blanks to a minimum width, and FindNthOccurrence gives a
// 1-based position while counting its n argument down. Each test function runs once per row of its
// _data function, and the values are fetched by column name, so the names in both must match.
class TextFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void tabField_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::newRow("first") << "A\tB\tC" << 1 << "A";
        QTest::newRow("middle") << "A\tB\tC" << 2 << "B";
        QTest::newRow("last") << "A\tB\tC" << 3 << "C";
        // A number past the end is clamped to the last field, and one below 1 to the first, so a
        // caller gets no error for a bad number.
        QTest::newRow("beyond gives last") << "A\tB\tC" << 5 << "C";
        QTest::newRow("zero gives first") << "A\tB\tC" << 0 << "A";
        QTest::newRow("negative gives first") << "A\tB\tC" << -3 << "A";
        QTest::newRow("empty field") << "A\t\tC" << 2 << "";
        // The tab at the end opens a third, empty field. Clamping 4 to the last field therefore
        // gives the empty text, not "B".
        QTest::newRow("trailing tab, beyond") << "A\tB\t" << 4 << "";
        QTest::newRow("no tab") << "plain text" << 3 << "plain text";
        QTest::newRow("empty line") << "" << 2 << "";
        QTest::newRow("blanks kept") << " 12.5 \tx" << 1 << " 12.5 ";
    }
    void tabField() {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(TabField(line, n), field);
    }

    void paddedTabField_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("padded") << "ab\tcd" << 2 << 5 << "cd   ";
        QTest::newRow("exact width") << "ab\tcd" << 1 << 2 << "ab";
        // The width is a minimum: six characters stay six although only three were asked for, so
        // columns can shift but no data is lost.
        QTest::newRow("longer not cut") << "abcdef\tx" << 1 << 3 << "abcdef";
        QTest::newRow("empty field") << "a\t\tb" << 2 << 3 << "   ";
        QTest::newRow("zero width") << "ab" << 1 << 0 << "ab";
    }
    void paddedTabField() {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(PaddedTabField(line, n, width), padded);
    }

    void findNthOccurrence_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("nAfter");
        // The blanks are at positions 2 and 5 counted from 1, so the second gives 5. Position 0 is
        // left free to mean "not found".
        QTest::newRow("second blank of a reply") << " " << 2 << "R 41 12.5 12.7" << 5 << 0;
        QTest::newRow("first at the start") << "R" << 1 << "R 41" << 1 << 0;
        QTest::newRow("last character") << "7" << 1 << "R 41 12.7" << 9 << 0;
        // The search moves on by one character after a match: "aa" is found in "aaaa" at 1, 2 and
        // 3.
        QTest::newRow("overlapping") << "aa" << 3 << "aaaa" << 3 << 0;
        QTest::newRow("too few, overlapping") << "aa" << 4 << "aaaa" << 0 << 1;
        // Two blanks are found, so n drops from 5 to 3: what remains is the number of occurrences
        // still lacking.
        QTest::newRow("too few") << " " << 5 << "R 41 12.5" << 0 << 3;
        QTest::newRow("not there") << "x" << 1 << "R 41" << 0 << 1;
        QTest::newRow("case-sensitive") << "nan" << 1 << "NaN" << 0 << 1;
        QTest::newRow("find longer than text") << "R 41 " << 1 << "R 41" << 0 << 1;
        QTest::newRow("empty text") << " " << 1 << "" << 0 << 1;
        QTest::newRow("n zero") << " " << 0 << "R 41" << 0 << 0;
        QTest::newRow("n negative") << " " << -2 << "R 41" << 0 << -2;
        // An empty search text matches nowhere, so n keeps its 2.
        QTest::newRow("empty find") << "" << 2 << "R 41" << 0 << 2;
    }
    void findNthOccurrence() {
        QFETCH(QString, find);
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, nAfter);
        // The call changes n, so the comparison with nAfter has to come after it. QFETCH made n a
        // local copy, which leaves the test data untouched.
        QCOMPARE(FindNthOccurrence(find, n, text), position);
        QCOMPARE(n, nAfter);
    }
};

QTEST_APPLESS_MAIN(TextFieldsTest)
#include "test_text_fields.moc"

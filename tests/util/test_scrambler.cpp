// The log line scrambler: a fixed substitution over printable ASCII without the double quote.
#include "util/scrambler.h"

#include <QTest>

#include <algorithm>

namespace {

// Checks that ScrambleLine and UnscrambleLine undo each other in either order, keep the length,
// and leave the double quote, control characters and non-ASCII text alone. PlainAlphabet builds
// the characters the substitution covers in ascending code order; the last test scrambles that
// string and compares the two. The tests share no state, and the data-driven ones run once per
// row.
QString PlainAlphabet() {
    QString alphabet;
    for (char16_t c = u' '; c <= u'~'; ++c)
        if (c != u'"')
            alphabet += QChar(c);
    return alphabet;
}

} // namespace

class ScramblerTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QString printable;
        for (char16_t c = 32; c <= 126; ++c)
            printable += QChar(c);
        QTest::newRow("every printable character") << printable;
        QTest::newRow("log record") << QStringLiteral("12/03/2024\t10:15\t\"Zero OK\"\t-0.0012 SCFM\r\n");
        QTest::newRow("non-ASCII") << QStringLiteral("Größe 5 €, 温度");
        QTest::newRow("empty") << QString();
    }
    void roundTrip() {
        QFETCH(QString, text);
        const QString scrambled = ScrambleLine(text);
        QCOMPARE(scrambled.size(), text.size());
        QCOMPARE(UnscrambleLine(scrambled), text);
        // The reverse order counts too: text that was never scrambled can be unscrambled and
        // brought back without loss.
        QCOMPARE(ScrambleLine(UnscrambleLine(text)), text);
    }

    void outsideAlphabetPassesThrough_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("double quote") << QStringLiteral("\"");
        QTest::newRow("tab and line ends") << QStringLiteral("\t\r\n");
        QTest::newRow("controls and DEL") << (QString(QChar(0)) + QChar(1) + QChar(0x1F) + QChar(0x7F));
        // The emoji is two QChars, a surrogate pair; both halves must pass through or the
        // character breaks.
        QTest::newRow("beyond ASCII") << QStringLiteral("é€ÿ温😀");
    }
    void outsideAlphabetPassesThrough() {
        QFETCH(QString, text);
        QCOMPARE(ScrambleLine(text), text);
        QCOMPARE(UnscrambleLine(text), text);
    }

    void separatorsStayInPlace() {
        const QString scrambled = ScrambleLine(QStringLiteral("ab\tcd\t\"e\""));
        QCOMPARE(scrambled.at(2), u'\t');
        QCOMPARE(scrambled.at(5), u'\t');
        QCOMPARE(scrambled.at(6), u'"');
        QCOMPARE(scrambled.at(8), u'"');
    }

    void substitutionIsARearrangement() {
        const QString plain = PlainAlphabet();
        // Codes 32 to 126 are 95 characters; without the double quote 94 remain.
        QCOMPARE(plain.size(), 94);
        const QString scrambled = ScrambleLine(plain);
        QString sorted = scrambled;
        // The plain alphabet is already ascending, so equality after sorting means that each
        // character turns up exactly once. A duplicate would push another character out.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, plain);

        qsizetype unchanged = 0;
        for (qsizetype k = 0; k < plain.size(); ++k)
            unchanged += plain.at(k) == scrambled.at(k) ? 1 : 0;
        // An identity mapping would pass every other check here; this one rejects it while
        // tolerating up to four fixed characters.
        QVERIFY2(unchanged < 5, qPrintable(QStringLiteral("%1 characters stay themselves").arg(unchanged)));
    }
};

QTEST_APPLESS_MAIN(ScramblerTest)
#include "test_scrambler.moc"

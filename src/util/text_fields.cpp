/*
 * Picks fields and occurrences out of text, both counted from 1, and makes text displayable.
 * Nothing here fails on a short or empty input; it gives a shorter result or 0.
 */
#include "util/text_fields.h"

#include <QStringView>

#include <algorithm>

QString TabField(const QString& line, int n) {
    QStringView rest(line);
    for (int i = 1; i < n; ++i) {
        const qsizetype tab = rest.indexOf(u'\t');
        if (tab < 0)
            break;
        rest = rest.mid(tab + 1);
    }
    // In the last field indexOf gives -1, which left() takes as the whole rest.
    return rest.left(rest.indexOf(u'\t')).toString();
}

QString PaddedTabField(const QString& line, int n, int width) {
    return TabField(line, n).leftJustified(width, u' ');
}

int FindNthOccurrence(const QString& find, int& n, const QString& text) {
    if (n <= 0 || find.isEmpty())
        return 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(find, from);
        if (hit < 0)
            return 0;
        if (--n == 0)
            return static_cast<int>(hit + 1);
        // One step on, not a whole match, so "aa" is found in "aaa" at 1 and 2.
        from = hit + 1;
    }
}

QString VisibleText(const QString& text, int maxChars) {
    QString out;
    // The limit counts source characters; a tab counts once but is written as the four characters
    // \x09.
    const qsizetype shown = std::min<qsizetype>(text.size(), std::max(0, maxChars));
    for (qsizetype i = 0; i < shown; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    if (shown < text.size())
        out += QStringLiteral("...");
    return out;
}

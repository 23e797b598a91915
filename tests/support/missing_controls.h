#pragma once

#include <QRegularExpression>
#include <QTest>

// Fails the running test on a warning that a window looked for a control it does not have, or that Qt could
// not wire a signal or call a method by its name: such a window still runs, but a setting or a button
// silently does nothing.
inline void FailOnMissingControls() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no control |No such (signal|slot|method)")));
}

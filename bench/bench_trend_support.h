#pragma once

// What the trend benchmarks share: settings kept in memory, a sampled quantity that keeps every point
// moving, a count of the repaints an update causes, and the timing of a run of updates.
#include "bench_platform.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QWidget>

#include <cmath>
#include <functional>
#include <vector>

class BenchSettings : public SettingsStore {
public:
    QString value(const QString& section, const QString& key, const QString& defaultValue) const override {
        return values_.value(section + u'/' + key, defaultValue);
    }
    void setValue(const QString& section, const QString& key, const QString& value) override {
        values_.insert(section + u'/' + key, value);
    }
    bool contains(const QString& section, const QString& key) const override {
        return values_.contains(section + u'/' + key);
    }

private:
    QMap<QString, QString> values_;
};

// A slow wave with a little ripple: every update moves every point and now and then the auto scale. Its
// values stay between 39 and 61.
class TrendWave {
public:
    double next() {
        ++k_;
        return 50 + 10 * std::sin(k_ * 0.05) + (k_ % 7) * 0.1;
    }

private:
    int k_ = 0;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Every update's window-thread CPU time and wall time, events included, and the paints they caused.
struct UpdateTimings {
    std::vector<double> cpuMs;
    std::vector<double> wallMs;
    int paints = 0;

    double paintsPerUpdate() const { return double(paints) / double(wallMs.size()); }
};

// Runs the update the given number of times, each followed by the events it caused, and counts the paints
// of the widget drawn.
inline void MeasureUpdates(QWidget* painted, int updates, const std::function<void()>& update,
                           UpdateTimings& into) {
    PaintCounter counter;
    QCoreApplication::processEvents(); // nothing left over from before counts
    painted->installEventFilter(&counter);
    QElapsedTimer wall;
    wall.start();
    for (int k = 0; k < updates; ++k) {
        const double cpu0 = ThreadCpuMs();
        const qint64 wall0 = wall.nsecsElapsed();
        update();
        QCoreApplication::processEvents();
        into.cpuMs.push_back(ThreadCpuMs() - cpu0);
        into.wallMs.push_back(static_cast<double>(wall.nsecsElapsed() - wall0) / 1e6);
    }
    painted->removeEventFilter(&counter);
    into.paints += counter.paints;
}

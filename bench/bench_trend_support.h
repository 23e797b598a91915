#pragma once

// What the trend benchmarks share: settings kept in memory, a sampled quantity that keeps every point
// moving, and a count of the repaints an update causes.
#include "platform/settings_store.h"

#include <QEvent>
#include <QMap>
#include <QObject>

#include <cmath>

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

#pragma once

// What a benchmark program needs around its measurements: somewhere to draw when the machine has no
// display, and a few numeric options given as "--name N".
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <map>
#include <numeric>
#include <string>
#include <vector>

// Scripts run the benchmarks on machines without a display; call before constructing the application.
inline void DrawOffscreenWithoutDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The mean and the median of a set of measurements, 0 for none.
inline double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// CPU time the calling thread has used, in milliseconds: what a measured step cost the window's thread,
// whatever else the machine runs.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Positive whole numbers by name, each with its default. Anything else on the command line makes ok()
// false, and usage() says what is accepted.
class BenchOptions {
public:
    BenchOptions(int argc, char* argv[], std::initializer_list<std::pair<const char*, int>> defaults)
        : program_(argv[0]) {
        for (const auto& [name, value] : defaults)
            values_[name] = value;
        defaults_ = values_;
        for (int i = 1; i < argc; ++i) {
            const auto known = values_.find(argv[i]);
            const int value = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
            if (known == values_.end() || value <= 0) {
                ok_ = false;
                return;
            }
            known->second = value;
            ++i;
        }
    }
    bool ok() const { return ok_; }
    int operator[](const std::string& name) const { return values_.at(name); }
    void usage() const {
        std::fprintf(stderr, "usage: %s", program_.c_str());
        for (const auto& [name, value] : defaults_)
            std::fprintf(stderr, " [%s N, default %d]", name.c_str(), value);
        std::fprintf(stderr, "\n");
    }

private:
    std::string program_;
    std::map<std::string, int> values_;
    std::map<std::string, int> defaults_;
    bool ok_ = true;
};

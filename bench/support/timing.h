#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// Timing of plain core code, for the benchmarks that need no window.
namespace Bench {

struct Timing
{
    double median = 0; // ms
    double worst = 0;  // ms
};

inline Timing time(int runs, const std::function<void()> &operation)
{
    std::vector<double> samples;
    samples.reserve(size_t(std::max(runs, 1)));
    for (int i = 0; i < std::max(runs, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

} // namespace Bench

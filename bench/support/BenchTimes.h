#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace BenchTimes {

// Adds the median and the longest of manually timed runs (seconds) as the counters "median_ms"
// and "max_ms", their names led by `prefix` when one is given.
void report(benchmark::State& state, std::vector<double> seconds, const std::string& prefix = {});

// While it lives, the longest gap between 5-ms ticks of the main thread: how long the main thread
// did not answer, read up to one tick over.
class StallProbe {
public:
    StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    qint64 elapsedMs() const { return clock.elapsed(); }
    // Counts a stall measured apart (a handler that no tick can interrupt).
    void count(qint64 ms) { longest = std::max(longest, ms); }
    qint64 longestMs() const { return longest; }

private:
    QElapsedTimer clock;
    QTimer tick;
    qint64 last = 0;
    qint64 longest = 0;
};

} // namespace BenchTimes

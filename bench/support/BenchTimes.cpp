/*
 * Turns run times into benchmark counters and watches, through a repeating timer, how long the
 * event loop is held up.
 */
#include "BenchTimes.h"

#include <algorithm>

namespace BenchTimes {

void report(benchmark::State& state, std::vector<double> seconds, const std::string& prefix)
{
    std::sort(seconds.begin(), seconds.end());
    // With an even count this is the upper middle: index 2 of 4.
    state.counters[prefix + "median_ms"] = seconds.empty() ? 0 : seconds[seconds.size() / 2] * 1000.0;
    state.counters[prefix + "max_ms"] = seconds.empty() ? 0 : seconds.back() * 1000.0;
}

StallProbe::StallProbe()
{
    clock.start();
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [this] {
        const qint64 now = clock.elapsed();
        count(now - last);
        last = now;
    });
    tick.start();
}

} // namespace BenchTimes

#include "BenchTimes.h"

#include <algorithm>

namespace BenchTimes {

void report(benchmark::State& state, std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds.empty() ? 0 : seconds[seconds.size() / 2] * 1000.0;
    state.counters["max_ms"] = seconds.empty() ? 0 : seconds.back() * 1000.0;
}

} // namespace BenchTimes

#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace BenchTimes {

// Adds the median and the longest of manually timed runs (seconds) as the counters "median_ms"
// and "max_ms".
void report(benchmark::State& state, std::vector<double> seconds);

} // namespace BenchTimes

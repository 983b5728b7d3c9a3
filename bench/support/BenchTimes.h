#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace BenchTimes {

// Adds the median and the longest of manually timed runs (seconds) as the counters "median_ms"
// and "max_ms", their names led by `prefix` when one is given.
void report(benchmark::State& state, std::vector<double> seconds, const std::string& prefix = {});

} // namespace BenchTimes

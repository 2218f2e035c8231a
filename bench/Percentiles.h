#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hush::bench {

// Sorts the samples and reports their median and 99th percentile as the counters "median_UNIT" and "p99_UNIT"
// (the unit the samples were taken in: "us", "ms"); reports nothing for no samples.
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& samples, const std::string& unit) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_" + unit] = samples[samples.size() / 2];
    state.counters["p99_" + unit] = samples[samples.size() * 99 / 100];
}

}  // namespace hush::bench

// Number formatting on the paths a frame takes: the frame-rate overlay's two floats in a custom pattern, composed
// into a kept string (it must not allocate), and the one-off forms that return a new string.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/CountingAllocator.h"
#include "engine/Format.h"

namespace hush::engine {
namespace {

// The overlay's label: "16.7 ms (60 fps)", with values that change every frame as a frame time does.
void OverlayPatternTwoFloats(benchmark::State& state) {
    std::string text;
    float msec = 16.66667f;
    Format::ComposeInto(text, "{0:0.0} ms ({1:0.} fps)", msec, 1000.f / msec);
    const std::size_t before = bench::Allocations();
    for (auto _ : state) {
        msec += 0.0137f;
        if (msec > 40.f) msec = 4.f;
        Format::ComposeInto(text, "{0:0.0} ms ({1:0.} fps)", msec, 1000.f / msec);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocations_per_call"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(OverlayPatternTwoFloats);

void FixedTwoDecimalsToNewString(benchmark::State& state) {
    float value = 0.1f;
    for (auto _ : state) {
        value += 0.37f;
        if (value > 100.f) value = 0.1f;
        benchmark::DoNotOptimize(Format::FormatNumber(value, "F2"));
    }
}
BENCHMARK(FixedTwoDecimalsToNewString);

void DefaultTextOfADouble(benchmark::State& state) {
    double value = 1.0 / 3.0;
    for (auto _ : state) {
        value *= 1.0001;
        benchmark::DoNotOptimize(Format::ToString(value));
    }
}
BENCHMARK(DefaultTextOfADouble);

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

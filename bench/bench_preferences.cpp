// The preferences file: saving at shutdown and reading at start, by the number of keys (it must stay linear).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/DebugLog.h"
#include "engine/FilePreferencesBackend.h"
#include "engine/IPreferencesBackend.h"

namespace hush::engine {
namespace {

std::filesystem::path BenchFile() {
    // Shared memory, where the system has it, keeps disk speed out of most of the timing.
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    // The process id keeps two runs started together off each other's file. Both benchmarks of one
    // run share the name, so each removes the file when it ends.
    return folder / ("hush-bench-preferences-" + std::to_string(::getpid()) + ".json");
}

PreferenceMap Keys(std::int64_t count) {
    PreferenceMap values;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string key = "key" + std::to_string(i);
        // The remainder picks the value's type, so the three types share the file about equally:
        // key0 holds the int 0, key1 the float 0.5, key2 the text "value 2".
        if (i % 3 == 0) values.emplace(key, static_cast<int>(i));
        if (i % 3 == 1) values.emplace(key, static_cast<float>(i) * 0.5f);
        if (i % 3 == 2) values.emplace(key, std::string("value ") + std::to_string(i));
    }
    return values;
}

void SavePreferences(benchmark::State& state) {
    DebugLog log;
    const std::filesystem::path file = BenchFile();
    FilePreferencesBackend backend(file, log);
    const PreferenceMap values = Keys(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(backend.Write(values));
    state.SetComplexityN(state.range(0));
    std::filesystem::remove(file);
}
// The sizes run 625, 1024, 4096, 16384, 40000: both ends plus the powers of 4 between them.
// Complexity() without an argument picks the best-fitting curve, which is where growth worse than
// linear shows.
BENCHMARK(SavePreferences)->RangeMultiplier(4)->Range(625, 40000)->Complexity()->Unit(benchmark::kMillisecond);

void LoadPreferences(benchmark::State& state) {
    DebugLog log;
    const std::filesystem::path file = BenchFile();
    FilePreferencesBackend(file, log).Write(Keys(state.range(0)));
    for (auto _ : state) {
        // A new backend for each pass, as at a real start, so its construction is timed along with
        // the load.
        FilePreferencesBackend backend(file, log);
        benchmark::DoNotOptimize(backend.Load());
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove(file);
}
BENCHMARK(LoadPreferences)->RangeMultiplier(4)->Range(625, 40000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

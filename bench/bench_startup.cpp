// From the process's start to the first frame it shows: the real binary in its window on a virtual display of the
// bench's own (Xvfb, Mesa's llvmpipe), timed from just before it is spawned to the log line it writes once its first
// frame has been handed to the display. LP_NUM_THREADS is 2 unless the environment says otherwise.
//
//   build/bench_startup                         (the median of the repetitions is the figure)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/OnADisplay.h"

namespace hush {
namespace {

constexpr const char* FirstFrameLine = "Window: the first frame is shown";

// Seconds from the spawn to the line, or a negative number when the run never wrote it.
double TimeToFirstFrame(const std::filesystem::path& data) {
    int out[2];
    if (::pipe(out) != 0) return -1.0;
    const std::string dataDir = data.string();
    const char* argv[] = {HUSH_BINARY,    "--fixed-frames", "--seconds",  "0.2",           "--mic", "none",
                          "--permission", "granted",        "--data-dir", dataDir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, HUSH_BINARY, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double seconds = -1.0;
    if (spawned == 0) {
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (seconds < 0.0 && line.find(FirstFrameLine) != std::string::npos)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            line.clear();
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return seconds;
}

void FirstFrame(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("hush-startup-" + std::to_string(::getpid()));
    for (auto _ : state) {
        // Each run a first start, as a fresh install: the settings window, the headphones advice.
        std::filesystem::remove_all(data);
        const double seconds = TimeToFirstFrame(data);
        if (seconds < 0.0) {
            state.SkipWithError("the game never said its first frame was shown");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(FirstFrame)->UseManualTime()->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hush

int main(int argc, char** argv) { return hush::RunBenchmarksOnADisplay(argc, argv, "bench_startup"); }

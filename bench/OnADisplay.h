#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/XvfbDisplay.h"

namespace hush {

// Runs a benchmark program's benchmarks on a virtual display of its own (Xvfb, Mesa's llvmpipe): with two llvmpipe
// threads, the figures' setting, unless LP_NUM_THREADS says otherwise. Exits 1 when Xvfb cannot start.
inline int RunBenchmarksOnADisplay(int argc, char** argv, const char* program) {
    ::setenv("LP_NUM_THREADS", "2", 0);
    testing::XvfbDisplay display(1280, 720);
    if (!display.Ready()) {
        std::fprintf(stderr, "%s: Xvfb could not start (scripts/install-deps installs xvfb)\n", program);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace hush

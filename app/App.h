#pragma once

#include "app/CommandLine.h"

namespace hush::app {

// Exit codes of a run.
enum ExitCode { ExitCompleted = 0, ExitSetupError = 1, ExitUsage = 2, ExitScriptError = 3 };

// Builds the engine for one run, opens the first scene and drives the loop until the run ends.
[[nodiscard]] int RunApp(const AppOptions& options);

}  // namespace hush::app

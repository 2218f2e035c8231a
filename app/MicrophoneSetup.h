#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace hush::engine {
class DebugLog;
class IMicrophoneBackend;
}  // namespace hush::engine

namespace hush::app {

// The run's recording devices as the command line names them (--mic, --mic-devices): the real ones in a window,
// none headless. Throws MicrophoneError for a microphone that cannot be used.
[[nodiscard]] std::unique_ptr<engine::IMicrophoneBackend> MakeRunMicrophone(const AppOptions& options,
                                                                            engine::DebugLog& log);

// --list-mics: the devices, one a line on standard output, before any window or game. Returns the exit code.
[[nodiscard]] int ListMicrophones(const AppOptions& options);

// What to say, and exit 2 with, for a --mic-device that `devices` does not list; empty when it is there (or none
// was asked for).
[[nodiscard]] std::optional<std::string> MissingMicrophoneDevice(const AppOptions& options,
                                                                 const std::vector<std::string>& devices);

}  // namespace hush::app

/*
 * Turns the text of a microphone choice into a backend, and a comma-separated list into device
 * names. The exact words none and default are settled first and refuse device names. Other choices
 * go to MakeRoom, which picks by prefix and hands the rest of the text to the matching parser or
 * file loader; what it makes is wrapped in SimulatedMicrophoneDevices together with the names.
 */
#include "engine/microphone/MicrophoneBackends.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/microphone/FileMicrophone.h"
#include "engine/microphone/LoopbackMicrophone.h"
#include "engine/microphone/SdlMicrophone.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/microphone/SynthMicrophone.h"

namespace hush::engine {

namespace {

// Returns null when no prefix matches, which the caller turns into the error for an unknown
// microphone. For "loopback:40,1" the parser gets "40,1".
std::unique_ptr<IMicrophoneBackend> MakeRoom(std::string_view choice, DebugLog& log) {
    constexpr std::string_view filePrefix = "file:";
    constexpr std::string_view synthPrefix = "synth:";
    constexpr std::string_view loopbackPrefix = "loopback:";
    if (choice.starts_with(filePrefix)) {
        const std::string_view path = choice.substr(filePrefix.size());
        if (path.empty()) throw MicrophoneError("microphone 'file:': no path after 'file:'");
        return FileMicrophoneBackend::FromFile(std::filesystem::path(path), log);
    }
    if (choice.starts_with(synthPrefix)) {
        return std::make_unique<SynthMicrophoneBackend>(ParseSynthScript(choice.substr(synthPrefix.size())));
    }
    if (choice.starts_with(loopbackPrefix)) {
        return std::make_unique<LoopbackMicrophoneBackend>(ParseLoopbackPath(choice.substr(loopbackPrefix.size())));
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<IMicrophoneBackend> MakeMicrophoneBackend(std::string_view choice, DebugLog& log,
                                                          std::vector<std::string> deviceNames) {
    if (choice == "none" || choice == "default") {
        if (!deviceNames.empty()) {
            throw MicrophoneError("device names are for a simulated microphone (file:, synth: or loopback:), not '" +
                                  std::string(choice) + "'");
        }
        if (choice == "none") return std::make_unique<NullMicrophoneBackend>();
        return std::make_unique<SdlMicrophoneBackend>(log);
    }
    if (std::unique_ptr<IMicrophoneBackend> room = MakeRoom(choice, log)) {
        return std::make_unique<SimulatedMicrophoneDevices>(std::move(room), std::move(deviceNames));
    }
    throw MicrophoneError("unknown microphone '" + std::string(choice) +
                          "' (expected default, none, file:PATH, synth:AMP@T,AMP@T,... or loopback:DELAY_MS,GAIN)");
}

std::vector<std::string> ParseDeviceNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t from = 0;
    // The test is <= so that an empty piece at the end is still seen: "a," leaves from at 2, the
    // size of the list, and the empty name there throws. An empty list throws in the same way.
    while (from <= list.size()) {
        // After the last comma find gives npos, which min cuts to the end of the list; from then
        // becomes size + 1 and the loop ends.
        const std::size_t comma = std::min(list.find(',', from), list.size());
        std::string name(list.substr(from, comma - from));
        if (name.empty()) throw MicrophoneError("device names '" + std::string(list) + "': a name is empty");
        // Names are compared exactly and not trimmed, so "a" and " a" count as different.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            throw MicrophoneError("device names '" + std::string(list) + "': '" + name + "' is given twice");
        }
        names.push_back(std::move(name));
        from = comma + 1;
    }
    return names;
}

}  // namespace hush::engine

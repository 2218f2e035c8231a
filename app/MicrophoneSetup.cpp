/*
 * Turns the command line's microphone options into a backend, and uses that backend to print the
 * devices. A separate check compares a requested device name with a list the caller supplies.
 */
#include "app/MicrophoneSetup.h"

#include <algorithm>
#include <iostream>

#include "app/App.h"
#include "engine/DebugLog.h"
#include "engine/microphone/IMicrophoneBackend.h"
#include "engine/microphone/MicrophoneBackends.h"

namespace hush::app {

namespace {

// An explicit choice wins even in a headless run; the fallback applies just when the option is
// empty.
std::string Choice(const AppOptions& options) {
    if (!options.Microphone.empty()) return options.Microphone;
    return options.Headless ? "none" : "default";
}

}  // namespace

std::unique_ptr<engine::IMicrophoneBackend> MakeRunMicrophone(const AppOptions& options, engine::DebugLog& log) {
    std::vector<std::string> names;
    if (!options.MicrophoneDevices.empty()) names = engine::ParseDeviceNames(options.MicrophoneDevices);
    return engine::MakeMicrophoneBackend(Choice(options), log, std::move(names));
}

int ListMicrophones(const AppOptions& options) {
    engine::DebugLog log;
    // The log writes to standard error, so standard output carries device names alone. The sink is
    // a local destroyed before the log, hence its removal on both ways out.
    engine::ConsoleLogSink console(std::cerr);
    log.AddSink(console);
    try {
        const std::unique_ptr<engine::IMicrophoneBackend> backend = MakeRunMicrophone(options, log);
        for (const std::string& device : backend->Devices()) std::cout << device << '\n';
        // Having no device is not a failure: the notice is printed and the exit code is still
        // ExitCompleted.
        if (backend->Devices().empty()) std::cerr << "hush: there is no recording device\n";
    } catch (const std::exception& error) {
        std::cerr << "hush: --mic " << Choice(options) << ": " << error.what() << '\n';
        log.RemoveSink(console);
        return ExitSetupError;
    }
    log.RemoveSink(console);
    return ExitCompleted;
}

std::optional<std::string> MissingMicrophoneDevice(const AppOptions& options, const std::vector<std::string>& devices) {
    // The name must match a listed one exactly, including case.
    if (options.MicrophoneDevice.empty() ||
        std::find(devices.begin(), devices.end(), options.MicrophoneDevice) != devices.end()) {
        return std::nullopt;
    }
    std::string list;
    // Two devices A and B give the text 'A', 'B'.
    for (const std::string& device : devices) list += (list.empty() ? "'" : ", '") + device + "'";
    return "--mic-device " + options.MicrophoneDevice + ": there is no such recording device; " +
           (devices.empty() ? "there is no recording device at all" : "the recording devices are " + list) +
           "\nRun 'hush --list-mics' to see them.";
}

}  // namespace hush::app

// The sound-file reader behind --mic file:PATH: any bytes are a sound or a MicrophoneError, never a crash. One
// entry point, so the harness follows the reader wherever it is rewritten.
#include <cstddef>
#include <cstdint>

#include "engine/DebugLog.h"
#include "engine/microphone/FileMicrophone.h"
#include "engine/microphone/IMicrophoneBackend.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hush::fuzz::FreshScratch() / "sound.wav";
    hush::fuzz::WriteFile(file, hush::fuzz::AsText(data, size));
    // A log without sinks: a file cut short is a warning, which the harness does not read.
    hush::engine::DebugLog log;
    try {
        const auto backend = hush::engine::FileMicrophoneBackend::FromFile(file, log);
        // As a recording opens it: resampled to the game's rate.
        (void)backend->Open(hush::engine::FileMicrophoneBackend::DeviceName, 44100);
    } catch (const hush::engine::MicrophoneError&) {
    }
    return 0;
}

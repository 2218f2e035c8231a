#include "engine/microphone/MicrophoneBackends.h"

#include <filesystem>
#include <string>

#include "engine/microphone/FileMicrophone.h"
#include "engine/microphone/LoopbackMicrophone.h"
#include "engine/microphone/SdlMicrophone.h"
#include "engine/microphone/SynthMicrophone.h"

namespace hush::engine {

std::unique_ptr<IMicrophoneBackend> MakeMicrophoneBackend(std::string_view choice, DebugLog& log) {
    constexpr std::string_view filePrefix = "file:";
    constexpr std::string_view synthPrefix = "synth:";
    constexpr std::string_view loopbackPrefix = "loopback:";
    if (choice == "none") return std::make_unique<NullMicrophoneBackend>();
    if (choice == "default") return std::make_unique<SdlMicrophoneBackend>(log);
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
    throw MicrophoneError("unknown microphone '" + std::string(choice) +
                          "' (expected default, none, file:PATH, synth:AMP@T,AMP@T,... or loopback:DELAY_MS,GAIN)");
}

}  // namespace hush::engine

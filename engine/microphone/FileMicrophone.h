#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

class DebugLog;

// A sound file played into the microphone as if it were spoken, "File microphone". Each recording starts at the
// file's first sample and takes exactly as many samples as the game time of its physics steps holds, so a
// headless run is the same every time; after the file's end it records silence. The sound is mixed down to
// mono and resampled (speexdsp) to the recording's frequency.
class FileMicrophoneBackend final : public IMicrophoneBackend {
public:
    static constexpr std::string_view DeviceName = "File microphone";

    // Reads the file at once (WAV, FLAC, Ogg Vorbis), so that a bad file is reported before the game starts.
    // Throws MicrophoneError; a WAV cut short is played as far as it goes, with a warning in `log`.
    [[nodiscard]] static std::unique_ptr<FileMicrophoneBackend> FromFile(const std::filesystem::path& path,
                                                                         DebugLog& log);

    FileMicrophoneBackend(std::vector<float> mono, int frequency);

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;

    [[nodiscard]] const std::vector<float>& Mono() const { return _mono; }
    [[nodiscard]] int Frequency() const { return _frequency; }

private:
    std::vector<std::string> _devices;
    std::vector<float> _mono;
    int _frequency;
    // The sound at the frequency of the latest recording; recordings share it.
    std::shared_ptr<const std::vector<float>> _resampled;
    int _resampledFrequency = 0;
};

}  // namespace hush::engine

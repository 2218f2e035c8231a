#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"
#include "engine/microphone/WavFile.h"

namespace hush::engine {

// A WAV file played into the microphone as if it were spoken, "File microphone". Each recording starts at the
// file's first sample and takes exactly as many samples as the game time of its physics steps holds, so a
// headless run is the same every time; after the file's end it records silence. The sound is mixed down to
// mono and resampled (linearly) to the recording's frequency.
class FileMicrophoneBackend final : public IMicrophoneBackend {
public:
    static constexpr std::string_view DeviceName = "File microphone";

    // Reads the file at once, so that a bad file is reported before the game starts. Throws MicrophoneError.
    [[nodiscard]] static std::unique_ptr<FileMicrophoneBackend> FromFile(const std::filesystem::path& path);

    explicit FileMicrophoneBackend(WavSound sound);

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;

    [[nodiscard]] const WavSound& Sound() const { return _sound; }

private:
    std::vector<std::string> _devices;
    WavSound _sound;
    // The sound at the frequency of the latest recording; recordings share it.
    std::shared_ptr<const std::vector<float>> _resampled;
    int _resampledFrequency = 0;
};

}  // namespace hush::engine

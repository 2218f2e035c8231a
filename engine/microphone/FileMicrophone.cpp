/*
 * Plays a sound file as a recording device. The file is decoded and mixed to mono once, and
 * opening a recording resamples that sound to the requested frequency. Each stream keeps its own
 * place in the shared samples, so recordings do not disturb one another, and it writes silence
 * once the sound runs out.
 */
#include "engine/microphone/FileMicrophone.h"

#include <algorithm>
#include <string>

#include "engine/DebugLog.h"
#include "engine/audio/SoundFile.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SamplePacer.h"

namespace hush::engine {

namespace {

class FileCaptureStream final : public ICaptureStream {
public:
    FileCaptureStream(std::shared_ptr<const std::vector<float>> sound, int frequency)
        : _sound(std::move(sound)), _pacer(frequency) {}

    bool Pull(float seconds, CaptureWriter& writer) override {
        const auto wanted = static_cast<std::size_t>(_pacer.Take(seconds));
        // `_next` never passes the end, so the unsigned subtraction cannot wrap. With 300 samples
        // left and 882 wanted, 300 come from the file and 582 are silence.
        const std::size_t fromFile = std::min(wanted, _sound->size() - _next);
        writer.Write(std::span<const float>(_sound->data() + _next, fromFile));
        _next += fromFile;
        writer.WriteSilence(wanted - fromFile);
        return true;
    }

private:
    std::shared_ptr<const std::vector<float>> _sound;
    std::size_t _next = 0;
    SamplePacer _pacer;
};

}  // namespace

std::unique_ptr<FileMicrophoneBackend> FileMicrophoneBackend::FromFile(const std::filesystem::path& path,
                                                                       DebugLog& log) {
    DecodedSound sound;
    try {
        // A decoding error is rethrown as MicrophoneError, the one type that callers of the
        // microphone code expect.
        sound = ReadSoundFile(path);
    } catch (const SoundFileError& error) {
        throw MicrophoneError("microphone 'file:" + path.string() + "': " + error.what());
    }
    if (!sound.Warning.empty()) log.LogWarning("Microphone: 'file:" + path.string() + "': " + sound.Warning);
    return std::make_unique<FileMicrophoneBackend>(MixDownToMono(sound.Samples, sound.Channels), sound.Frequency);
}

FileMicrophoneBackend::FileMicrophoneBackend(std::vector<float> mono, int frequency)
    : _devices{std::string(DeviceName)}, _mono(std::move(mono)), _frequency(frequency) {}

std::unique_ptr<ICaptureStream> FileMicrophoneBackend::Open(std::string_view device, int frequency) {
    if (device != DeviceName) throw MicrophoneError("there is no recording device '" + std::string(device) + "'");
    // Resampling is repeated only when the frequency changes. Streams already open hold their own
    // reference to the earlier samples, so replacing the pointer does not affect them.
    if (!_resampled || _resampledFrequency != frequency) {
        _resampled = std::make_shared<const std::vector<float>>(Resample(_mono, 1, _frequency, frequency));
        _resampledFrequency = frequency;
    }
    return std::make_unique<FileCaptureStream>(_resampled, frequency);
}

}  // namespace hush::engine

/*
 * Fills audio clips from a plain length, from samples in memory, from a sound file or on first
 * use. Samples from memory and from files both pass through SetSamples, which checks them and
 * derives the length. Deferred clips instead keep the length they have and get their samples when
 * these are first asked for.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/audio/SoundFile.h"

namespace hush::engine {

void AudioClip::Register(AssetType& type) {
    type.Field("Length", &AudioClip::_length).Range(0, 3600);
    type.Field("File", &AudioClip::_file);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->_name = std::move(name);
    // Written so that NaN, which is not greater than 0, also gives 0.
    clip->_length = lengthSeconds > 0.f ? lengthSeconds : 0.f;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int frequency,
                                                  int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->_name = std::move(name);
    clip->SetSamples(std::move(samples), frequency, channels);
    return clip;
}

// Both checks come before the first assignment, so a throw leaves the clip unchanged. For example,
// 88200 samples at 44100 with 2 channels are 44100 frames, a length of 1 second.
void AudioClip::SetSamples(std::vector<float> samples, int frequency, int channels) {
    if (frequency < 1 || channels < 1)
        throw std::invalid_argument("audio clip '" + Name() + "': frequency " + std::to_string(frequency) +
                                    " and channels " + std::to_string(channels) + " must both be 1 or more");
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip '" + Name() + "': " + std::to_string(samples.size()) +
                                    " samples do not fill whole frames of " + std::to_string(channels) + " channels");
    const auto frames = samples.size() / static_cast<std::size_t>(channels);
    _length = static_cast<float>(static_cast<double>(frames) / frequency);
    _samples = std::move(samples);
    _frequency = frequency;
    _channels = channels;
}

// At least one channel is kept because MakeDeferredSamples divides by the channel count.
void AudioClip::DeferSamples(int frequency, int channels) {
    _frequency = std::max(frequency, 1);
    _channels = std::max(channels, 1);
    _samples.clear();
    _deferred = true;
}

void AudioClip::MakeDeferredSamples() const {
    // Cleared first, so a MakeSamples that itself calls Samples() does not end up here again.
    _deferred = false;
    _samples = MakeSamples();
    // Integer division cuts off an incomplete last frame: 7 samples in 2 channels become 6.
    _samples.resize(_samples.size() / static_cast<std::size_t>(_channels) * static_cast<std::size_t>(_channels));
}

void AudioClip::Loaded(const AssetLoad& load) {
    // Without a file the clip stays a silence of the length read from content.
    if (_file.empty()) return;
    const std::filesystem::path relative(_file);
    // Content names its files inside the content folder; nothing outside it is read.
    const std::filesystem::path normal = relative.lexically_normal();
    // Checked after normalising, so "a/../b.wav" passes as "b.wav" while "a/../../b.wav" begins
    // with ".." and is refused. The empty test must precede the dereference of begin().
    if (relative.is_absolute() || normal.empty() || *normal.begin() == "..") {
        throw std::invalid_argument("field 'File' is '" + _file + "': a path inside the content folder is expected");
    }
    DecodedSound sound;
    try {
        sound = ReadSoundFile(load.ContentRoot / normal);
    } catch (const SoundFileError& error) {
        throw std::invalid_argument("field 'File' '" + _file + "': " + error.what());
    }
    if (!sound.Warning.empty()) load.Log.LogWarning("Sound file '" + _file + "': " + sound.Warning);
    if (sound.Channels > 2) {
        // The mix needs the original channel count, so Channels is set to 1 only afterwards.
        sound.Samples = MixDownToMono(sound.Samples, sound.Channels);
        sound.Channels = 1;
    }
    // SetSamples would accept an empty list as a clip of length 0, so a file without sound has to
    // be caught here.
    if (sound.Samples.empty()) throw std::invalid_argument("field 'File' '" + _file + "': it holds no sound");
    SetSamples(std::move(sound.Samples), sound.Frequency, sound.Channels);
}

}  // namespace hush::engine

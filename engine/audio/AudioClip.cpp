#include "engine/audio/AudioClip.h"

#include <stdexcept>

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void AudioClip::Register(AssetType& type) { type.Field("Length", &AudioClip::_length).Range(0, 3600); }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->_name = std::move(name);
    clip->_length = lengthSeconds > 0.f ? lengthSeconds : 0.f;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int frequency,
                                                  int channels) {
    if (frequency < 1 || channels < 1)
        throw std::invalid_argument("audio clip '" + name + "': frequency " + std::to_string(frequency) +
                                    " and channels " + std::to_string(channels) + " must both be 1 or more");
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip '" + name + "': " + std::to_string(samples.size()) +
                                    " samples do not fill whole frames of " + std::to_string(channels) + " channels");
    auto clip = std::make_shared<AudioClip>();
    clip->_name = std::move(name);
    const auto frames = samples.size() / static_cast<std::size_t>(channels);
    clip->_length = static_cast<float>(static_cast<double>(frames) / frequency);
    clip->_samples = std::move(samples);
    clip->_frequency = frequency;
    clip->_channels = channels;
    return clip;
}

}  // namespace hush::engine

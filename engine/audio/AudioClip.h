#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DataAsset.h"

namespace hush::engine {

class AssetType;

// A sound: its length in seconds and, when it has them, its samples (interleaved, -1..1). A data asset
// (content/assets/NAME.json, type "AudioClip", field "Length") or made in code by the game's synthesiser.
class AudioClip final : public DataAsset {
public:
    static void Register(AssetType& type);

    // A clip of that length without samples (the output plays silence for it). A negative length reads as 0.
    [[nodiscard]] static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);
    // Its length follows from the sample count. Throws std::invalid_argument for a frequency or channel count
    // below 1, or samples that do not fill whole frames.
    [[nodiscard]] static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                                int frequency, int channels = 1);

    // The name given in code, else the asset's name.
    [[nodiscard]] const std::string& Name() const { return _name.empty() ? AssetName() : _name; }
    [[nodiscard]] float Length() const { return _length; }
    [[nodiscard]] const std::vector<float>& Samples() const { return _samples; }
    // Samples per second per channel; 0 for a clip without samples.
    [[nodiscard]] int Frequency() const { return _frequency; }
    [[nodiscard]] int Channels() const { return _channels; }

private:
    std::string _name;
    float _length = 0.f;
    std::vector<float> _samples;
    int _frequency = 0;
    int _channels = 1;
};

}  // namespace hush::engine

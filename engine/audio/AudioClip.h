#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DataAsset.h"

namespace hush::engine {

class AssetType;

// A sound: its length in seconds and, when it has them, its samples (interleaved, -1..1). A data asset
// (content/assets/NAME.json, type "AudioClip": a sound file under the content folder, "File", or a silence of
// "Length" seconds), a synthesised one (SynthClip), or made in code.
class AudioClip : public DataAsset {
public:
    static void Register(AssetType& type);

    // A clip of that length without samples (the output plays silence for it). A negative length reads as 0.
    [[nodiscard]] static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds);
    // Its length follows from the sample count. Throws std::invalid_argument for a frequency or channel count
    // below 1, or samples that do not fill whole frames.
    [[nodiscard]] static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                                int frequency, int channels = 1);

    // Reads "File" (WAV, FLAC, Ogg Vorbis; at most two channels kept, more are mixed down to one).
    void Loaded(const AssetLoad& load) override;

    // The name given in code, else the asset's name.
    [[nodiscard]] const std::string& Name() const { return _name.empty() ? AssetName() : _name; }
    [[nodiscard]] float Length() const { return _length; }
    // A clip made on demand (a synthesised one loaded while no sound is rendered) is made here, once.
    [[nodiscard]] const std::vector<float>& Samples() const {
        if (_deferred) MakeDeferredSamples();
        return _samples;
    }
    // Samples per second per channel; 0 for a clip without samples.
    [[nodiscard]] int Frequency() const { return _frequency; }
    [[nodiscard]] int Channels() const { return _channels; }

protected:
    // Throws std::invalid_argument as FromSamples does.
    void SetSamples(std::vector<float> samples, int frequency, int channels);
    // The samples of `_length` seconds are made by MakeSamples when first asked for.
    void DeferSamples(int frequency, int channels);
    [[nodiscard]] virtual std::vector<float> MakeSamples() const { return {}; }

    float _length = 0.f;

private:
    void MakeDeferredSamples() const;

    std::string _name;
    // Relative to the content folder, inside it.
    std::string _file;
    mutable std::vector<float> _samples;
    mutable bool _deferred = false;
    int _frequency = 0;
    int _channels = 1;
};

}  // namespace hush::engine

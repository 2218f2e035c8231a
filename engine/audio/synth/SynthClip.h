#pragma once

#include <nlohmann/json.hpp>

#include "engine/FieldValue.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/Synthesizer.h"

namespace hush::engine {

// A clip made by the engine's synthesiser from its description in content ({"type": "SynthClip", ...}, see
// docs/content-format.md), rendered once, when the asset loads (or, while no sound is rendered, when its
// samples are first wanted); an AudioSource's Clip takes it like any clip.
class SynthClip final : public AudioClip {
public:
    static constexpr int Frequency = 44'100;

    SynthClip() { _length = 1.f; }

    static void Register(AssetType& type);

    // Renders the sound now while sound is being rendered, else when its samples are first asked for.
    void Loaded(const AssetLoad& load) override;

    [[nodiscard]] const SynthPatch& Patch() const { return _patch; }

private:
    [[nodiscard]] std::vector<float> MakeSamples() const override;

    bool _stereo = false;
    bool _seamless = false;
    float _peak = 0.8f;
    int _seed = 1;
    float _reverbMix = 0.f;
    float _reverbSize = 0.5f;
    float _reverbDamping = 0.5f;
    std::vector<SynthVoice> _voices;
    // What was rendered, as read from content.
    SynthPatch _patch;
};

template <>
struct FieldTraits<SynthVoice> {
    static std::string Kind() { return "synth voice"; }
    static SynthVoice FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const SynthVoice& value);
    static double AsNumber(const SynthVoice&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

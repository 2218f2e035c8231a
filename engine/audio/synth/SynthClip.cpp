/*
 * Reads the description of a synthesised clip from JSON, checks it and has it rendered to samples.
 * The registered fields fill the clip's members, with voices converted by the FieldTraits
 * functions here. Loaded then copies the members into one patch and either renders it at once or
 * leaves that to MakeSamples. Both ways use the same patch and rate, so they give the same sound.
 */
#include "engine/audio/synth/SynthClip.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/NestedJson.h"

namespace hush::engine {

namespace {

// Serves reading, writing and the error text alike. A wave without an entry here would be written
// as an empty name, which ReadName then refuses.
constexpr std::array<std::pair<std::string_view, SynthWave>, 7> Waves = {{{"sine", SynthWave::Sine},
                                                                          {"triangle", SynthWave::Triangle},
                                                                          {"saw", SynthWave::Saw},
                                                                          {"square", SynthWave::Square},
                                                                          {"noise", SynthWave::Noise},
                                                                          {"pink", SynthWave::Pink},
                                                                          {"brown", SynthWave::Brown}}};
constexpr std::array<std::pair<std::string_view, SynthFilter>, 4> Filters = {{{"none", SynthFilter::None},
                                                                              {"lowpass", SynthFilter::LowPass},
                                                                              {"highpass", SynthFilter::HighPass},
                                                                              {"bandpass", SynthFilter::BandPass}}};

// Looks the text up by exact match, so "Sine" is not "sine". A missing key gives the fallback,
// while a value that is not a string matches no name and ends in the same error as an unknown one.
template <class E, std::size_t N>
E ReadName(const nlohmann::json& voice, const char* key, const std::array<std::pair<std::string_view, E>, N>& names,
           E fallback) {
    if (!voice.contains(key)) return fallback;
    std::string expected;
    for (const auto& [name, value] : names) {
        if (voice[key].is_string() && voice[key].get<std::string>() == name) return value;
        // The list of names grows as the search goes on, so it is complete exactly when no name
        // matched and the message needs it.
        expected += (expected.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    ThrowFieldError(std::string("key '") + key + "' expects one of " + expected + ", got " + DescribeJson(voice[key]));
}

// The reverse of ReadName; a value missing from the table gives an empty string.
template <class E, std::size_t N>
std::string NameOf(E value, const std::array<std::pair<std::string_view, E>, N>& names) {
    for (const auto& [name, each] : names) {
        if (each == value) return std::string(name);
    }
    return {};
}

// A number under `key` within min..max, or `fallback` when the key is missing.
float ReadNumber(const nlohmann::json& voice, const char* key, const FieldContext& context, float min, float max,
                 float fallback) {
    const float value = nested_json::ReadOr<float>(voice, key, context, fallback);
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. Both
    // ends of the range are allowed.
    if (!(value >= min && value <= max)) {
        ThrowFieldError(std::string("key '") + key + "' is " + std::to_string(value) + ", expected " +
                        std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

}  // namespace

SynthVoice FieldTraits<SynthVoice>::FromJson(const nlohmann::json& value, const FieldContext& context) {
    using nested_json::ExpectObject;
    // These are the keys read below and written by ToJson, so a new setting has to be added in all
    // three places.
    ExpectObject(value,
                 {"Wave",        "Gain",         "Start",       "Duration",     "Pitch",   "PitchEnd",  "Attack",
                  "Decay",       "Sustain",      "Release",     "Filter",       "Cutoff",  "CutoffEnd", "Resonance",
                  "VibratoRate", "VibratoDepth", "TremoloRate", "TremoloDepth", "FmRatio", "FmIndex",   "Drive",
                  "Pan",         "Every",        "Count",       "Jitter",       "Notes"});
    // The fresh voice supplies each fallback, which keeps the default values in SynthVoice alone.
    SynthVoice voice;
    voice.Wave = ReadName(value, "Wave", Waves, voice.Wave);
    voice.Gain = ReadNumber(value, "Gain", context, 0.f, 4.f, voice.Gain);
    voice.Start = ReadNumber(value, "Start", context, 0.f, 600.f, voice.Start);
    // A negative value is a marker rather than a length: the synthesiser then holds the voice
    // until the clip ends.
    voice.Duration = ReadNumber(value, "Duration", context, -1.f, 600.f, voice.Duration);
    // The lower bound matters because the synthesiser divides by Pitch when it works out a glide.
    voice.Pitch = ReadNumber(value, "Pitch", context, 1.f, 20000.f, voice.Pitch);
    // Zero or less means no glide, so the pitch stays where it starts.
    voice.PitchEnd = ReadNumber(value, "PitchEnd", context, -1.f, 20000.f, voice.PitchEnd);
    voice.Attack = ReadNumber(value, "Attack", context, 0.f, 60.f, voice.Attack);
    voice.Decay = ReadNumber(value, "Decay", context, 0.f, 60.f, voice.Decay);
    voice.Sustain = ReadNumber(value, "Sustain", context, 0.f, 1.f, voice.Sustain);
    voice.Release = ReadNumber(value, "Release", context, 0.f, 60.f, voice.Release);
    voice.Filter = ReadName(value, "Filter", Filters, voice.Filter);
    // Cutoff is the divisor of the sweep's ratio, so it may not reach zero. The filter itself has
    // the same floor of 10 Hz.
    voice.Cutoff = ReadNumber(value, "Cutoff", context, 10.f, 20000.f, voice.Cutoff);
    // As with PitchEnd, zero or less keeps the starting value throughout.
    voice.CutoffEnd = ReadNumber(value, "CutoffEnd", context, -1.f, 20000.f, voice.CutoffEnd);
    voice.Resonance = ReadNumber(value, "Resonance", context, 0.1f, 30.f, voice.Resonance);
    voice.VibratoRate = ReadNumber(value, "VibratoRate", context, 0.f, 100.f, voice.VibratoRate);
    // In semitones: 24 swings the pitch two octaves each way, and a negative depth starts the
    // swing downwards.
    voice.VibratoDepth = ReadNumber(value, "VibratoDepth", context, -24.f, 24.f, voice.VibratoDepth);
    voice.TremoloRate = ReadNumber(value, "TremoloRate", context, 0.f, 100.f, voice.TremoloRate);
    voice.TremoloDepth = ReadNumber(value, "TremoloDepth", context, 0.f, 1.f, voice.TremoloDepth);
    voice.FmRatio = ReadNumber(value, "FmRatio", context, 0.f, 32.f, voice.FmRatio);
    // The peak shift of the phase in radians, so about 6.28 moves it by one whole cycle.
    voice.FmIndex = ReadNumber(value, "FmIndex", context, 0.f, 50.f, voice.FmIndex);
    voice.Drive = ReadNumber(value, "Drive", context, 0.f, 1.f, voice.Drive);
    voice.Pan = ReadNumber(value, "Pan", context, -1.f, 1.f, voice.Pan);
    voice.Every = ReadNumber(value, "Every", context, 0.f, 600.f, voice.Every);
    // Read as an int and checked by hand, since ReadNumber handles floats only. The count includes
    // the first play, so 1 means no repeat.
    voice.Count = nested_json::ReadOr<int>(value, "Count", context, voice.Count);
    if (voice.Count < 1 || voice.Count > 10'000) {
        ThrowFieldError("key 'Count' is " + std::to_string(voice.Count) + ", expected 1 to 10000");
    }
    voice.Jitter = ReadNumber(value, "Jitter", context, 0.f, 1.f, voice.Jitter);
    if (value.contains("Notes")) {
        // [[at, semitones, length], ...]
        const auto notes = nested_json::Read<std::vector<glm::vec3>>(value, "Notes", context);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // 96 semitones are eight octaves, a factor of 256 up or down.
            if (notes[i].x < 0.f || notes[i].z < 0.f || std::abs(notes[i].y) > 96.f) {
                ThrowFieldError("key 'Notes' element " + std::to_string(i) +
                                " is not [at seconds >= 0, semitones -96..96, length seconds >= 0]");
            }
            // The order in the vector is at, semitones, length, the same as ToJson writes. With no
            // notes the voice plays its own Pitch and Duration instead.
            voice.Notes.push_back({notes[i].x, notes[i].y, notes[i].z});
        }
    }
    return voice;
}

// Writes each setting, also those left at their defaults, in a form that FromJson reads back.
nlohmann::json FieldTraits<SynthVoice>::ToJson(const SynthVoice& voice) {
    // Started as an array so that a voice without notes is written as [] and not as null.
    nlohmann::json notes = nlohmann::json::array();
    for (const SynthNote& note : voice.Notes) notes.push_back({note.At, note.Semitones, note.Length});
    return {{"Wave", NameOf(voice.Wave, Waves)},
            {"Gain", voice.Gain},
            {"Start", voice.Start},
            {"Duration", voice.Duration},
            {"Pitch", voice.Pitch},
            {"PitchEnd", voice.PitchEnd},
            {"Attack", voice.Attack},
            {"Decay", voice.Decay},
            {"Sustain", voice.Sustain},
            {"Release", voice.Release},
            {"Filter", NameOf(voice.Filter, Filters)},
            {"Cutoff", voice.Cutoff},
            {"CutoffEnd", voice.CutoffEnd},
            {"Resonance", voice.Resonance},
            {"VibratoRate", voice.VibratoRate},
            {"VibratoDepth", voice.VibratoDepth},
            {"TremoloRate", voice.TremoloRate},
            {"TremoloDepth", voice.TremoloDepth},
            {"FmRatio", voice.FmRatio},
            {"FmIndex", voice.FmIndex},
            {"Drive", voice.Drive},
            {"Pan", voice.Pan},
            {"Every", voice.Every},
            {"Count", voice.Count},
            {"Jitter", voice.Jitter},
            {"Notes", notes}};
}

void SynthClip::Register(AssetType& type) {
    // The length is an inherited member, so its default of 1 second is set in the constructor
    // rather than beside the fields of this class.
    type.Field("Length", &SynthClip::_length).Range(0.01, 600);
    type.Field("Stereo", &SynthClip::_stereo);
    type.Field("Seamless", &SynthClip::_seamless);
    type.Field("Peak", &SynthClip::_peak).Range(0, 1);
    type.Field("Seed", &SynthClip::_seed).Range(0, 1'000'000);
    type.Field("ReverbMix", &SynthClip::_reverbMix).Range(0, 1);
    type.Field("ReverbSize", &SynthClip::_reverbSize).Range(0, 1);
    type.Field("ReverbDamping", &SynthClip::_reverbDamping).Range(0, 1);
    type.Field("Voices", &SynthClip::_voices);
}

// The patch has to be complete before the branch, because Synthesize reads it now or MakeSamples
// reads it later. The channel count passed on must agree with the patch's Stereo, which decides
// whether the samples are interleaved in pairs; both come from _stereo.
void SynthClip::Loaded(const AssetLoad& load) {
    _patch.Length = _length;
    _patch.Stereo = _stereo;
    _patch.Seamless = _seamless;
    _patch.Peak = _peak;
    // Within the registered range of 0 to 1,000,000 the cast leaves the value as it is.
    _patch.Seed = static_cast<std::uint32_t>(_seed);
    _patch.ReverbMix = _reverbMix;
    _patch.ReverbSize = _reverbSize;
    _patch.ReverbDamping = _reverbDamping;
    _patch.Voices = _voices;
    if (load.Eager) {
        SetSamples(Synthesize(_patch, Frequency), Frequency, _stereo ? 2 : 1);
    } else {
        // Only the rate and the channel count are handed over here; the rendering cost falls on
        // the first use.
        DeferSamples(Frequency, _stereo ? 2 : 1);
    }
}

// Depends on the patch and the fixed rate alone, and the random seeds come from the patch, so a
// repeated call gives equal samples.
std::vector<float> SynthClip::MakeSamples() const { return Synthesize(_patch, Frequency); }

}  // namespace hush::engine

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hush::engine {

enum class SynthWave { Sine, Triangle, Saw, Square, Noise, Pink, Brown };
enum class SynthFilter { None, LowPass, HighPass, BandPass };

// One note of a voice's melody: when, how far from the voice's pitch, how long.
struct SynthNote {
    float At = 0.f;         // seconds from the voice's start
    float Semitones = 0.f;  // above the voice's pitch (negative: below)
    float Length = 0.25f;   // seconds the note is held before its release
};

// One layer of a sound: an oscillator or a noise, shaped by an envelope, a filter and slow modulations, played
// once, repeated, or as a melody.
struct SynthVoice {
    SynthWave Wave = SynthWave::Sine;
    float Gain = 1.f;
    float Start = 0.f;      // seconds into the clip
    float Duration = -1.f;  // seconds each play is held before its release; below 0: to the clip's end
    float Pitch = 220.f;    // Hz at the start of a play
    float PitchEnd = -1.f;  // Hz at its end (a glide); below 0: no glide
    float Attack = 0.005f, Decay = 0.f, Sustain = 1.f, Release = 0.05f;  // seconds, level 0..1, seconds
    SynthFilter Filter = SynthFilter::None;
    float Cutoff = 1000.f;                        // Hz at the start of a play
    float CutoffEnd = -1.f;                       // Hz at its end; below 0: fixed
    float Resonance = 0.707f;                     // the filter's Q
    float VibratoRate = 0.f, VibratoDepth = 0.f;  // Hz, semitones
    float TremoloRate = 0.f, TremoloDepth = 0.f;  // Hz, 0..1
    float FmRatio = 0.f, FmIndex = 0.f;           // a sine modulator at Pitch × ratio, its index
    float Drive = 0.f;                            // soft clipping, 0 (clean) .. 1 (harsh)
    float Pan = 0.f;                              // -1 left .. 1 right (stereo clips)
    float Every = 0.f;                            // seconds between repeats
    int Count = 1;                                // plays (1: once)
    float Jitter = 0.f;                           // each repeat's start, pitch and gain vary by up to this fraction
    std::vector<SynthNote> Notes;                 // a melody instead of one play per repeat
};

// A whole sound: its voices mixed, a reverb over them, the peak set.
struct SynthPatch {
    float Length = 1.f;  // seconds
    bool Stereo = false;
    // The end crossfades into the start, so a looping source never clicks at the seam.
    bool Seamless = false;
    float Peak = 0.8f;  // the loudest sample after rendering; 0 keeps the level as mixed
    std::uint32_t Seed = 1;
    float ReverbMix = 0.f, ReverbSize = 0.5f, ReverbDamping = 0.5f;  // 0..1 each
    std::vector<SynthVoice> Voices;
};

// Renders the patch at `frequency`: interleaved when stereo. Deterministic for a given patch.
[[nodiscard]] std::vector<float> Synthesize(const SynthPatch& patch, int frequency);

}  // namespace hush::engine

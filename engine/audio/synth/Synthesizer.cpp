/*
 * Renders a patch of voices to interleaved samples. Each voice is expanded into single plays,
 * which are summed in a mono buffer and panned into the mix; reverb, loop crossfade and peak
 * scaling then work on the whole mix in that order. Randomness comes from generators seeded by the
 * patch: one shared by the voices for jitter, and a new one per voice for noise. Because the
 * jitter generator is shared, changing the repeats of one voice also changes the jitter of those
 * after it.
 */
#include "engine/audio/synth/Synthesizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hush::engine {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// xorshift32: small, fast, the same on every machine.
class Noise {
public:
    // Xorshift never leaves a state of zero, so a zero seed is replaced.
    explicit Noise(std::uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    // Steps the state, then maps its 32 bits to -1..1: a state of 2147483648 gives 0. Pink and
    // Brown draw from here too, so the order of calls is part of the sound.
    float White() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<float>(_state) / 2147483648.f - 1.f;
    }
    // Paul Kellet's economy filter: -3 dB per octave.
    float Pink() {
        // Three one-pole low-passes of different speeds share one white value; their sum
        // approximates the slope, and 0.25 brings the level back down.
        const float white = White();
        _b0 = 0.99765f * _b0 + white * 0.0990460f;
        _b1 = 0.96300f * _b1 + white * 0.2965164f;
        _b2 = 0.57000f * _b2 + white * 1.0526913f;
        return (_b0 + _b1 + _b2 + white * 0.1848f) * 0.25f;
    }
    // Leaky integration: -6 dB per octave, a rumble.
    float Brown() {
        // The leak keeps the sum from drifting away: with steps of at most 0.1 it stays within 0.1
        // / 0.02 = 5.
        _brown = 0.98f * _brown + White() * 0.1f;
        return _brown * 2.5f;
    }

private:
    std::uint32_t _state;
    float _b0 = 0.f, _b1 = 0.f, _b2 = 0.f, _brown = 0.f;
};

// The band-limited step's correction at a discontinuity (PolyBLEP), so saws and squares do not alias badly.
double PolyBlep(double t, double dt) {
    // t is the phase in 0..1 and dt its step per sample, so only the samples next to the wrap are
    // changed. The result is -1 at t = 0, returns to 0 at t = dt, and nears 1 just before the
    // wrap.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A biquad (the cookbook's formulas) whose coefficients follow a moving cutoff.
class Biquad {
public:
    void Set(SynthFilter type, double cutoff, double q, double frequency) {
        // Keeps the cutoff below half the rate: at 44100 Hz a setting of 20000 becomes 19845.
        cutoff = std::clamp(cutoff, 10.0, frequency * 0.45);
        q = std::max(q, 0.1);
        const double w = TwoPi * cutoff / frequency;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (type) {
            case SynthFilter::LowPass:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case SynthFilter::HighPass:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
            case SynthFilter::BandPass:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
            case SynthFilter::None:
                b0 = 1;
                break;
        }
        const double a0 = 1 + alpha;
        // Dividing by a0 here saves it in Process. The past samples are left alone, so the cutoff
        // can move in mid-sound without restarting the filter.
        _b0 = b0 / a0, _b1 = b1 / a0, _b2 = b2 / a0;
        _a1 = -2 * c / a0, _a2 = (1 - alpha) / a0;
    }
    double Process(double x) {
        const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
        // The older value moves first; the other order would overwrite it before it was kept.
        _x2 = _x1, _x1 = x, _y2 = _y1, _y1 = y;
        return y;
    }

private:
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

// Gives the level at t seconds into a play held for `held` seconds. The release starts from the
// level reached by then, so a note let go early does not jump: with an attack of 0.1 s and a hold
// of 0.05 s it falls from 0.5, and is at 0.125 halfway through the release.
double Envelope(const SynthVoice& voice, double t, double held) {
    // The floor of 0.1 ms avoids a division by zero.
    const double attack = std::max<double>(voice.Attack, 1e-4);
    const double decay = std::max<double>(voice.Decay, 0.0);
    const double sustain = std::clamp<double>(voice.Sustain, 0.0, 1.0);
    const auto level = [&](double at) {
        if (at < attack) return at / attack;
        // With a decay of zero this test cannot pass once the attack is over, so the division is
        // not reached.
        if (at < attack + decay) return 1.0 - (1.0 - sustain) * (at - attack) / decay;
        return sustain;
    };
    if (t < held) return level(t);
    const double release = std::max<double>(voice.Release, 1e-4);
    const double past = (t - held) / release;
    if (past >= 1.0) return 0.0;
    // Squared, so the tail dies away as a sound in a room does rather than in a straight line.
    return level(held) * (1.0 - past) * (1.0 - past);
}

// One sounding of a voice, with repeat, note and jitter already worked in. Start and Held are in
// seconds, and the release comes on top of Held.
struct Play {
    double Start;
    double Held;
    double Pitch;
    double Gain;
};

// Adds one play of the voice into `out` (mono, at `frequency`).
void RenderPlay(const SynthVoice& voice, const Play& play, double frequency, Noise& noise, std::vector<float>& out) {
    const auto first = static_cast<std::int64_t>(std::llround(play.Start * frequency));
    const double length = play.Held + std::max<double>(voice.Release, 1e-4);
    const auto count = static_cast<std::int64_t>(std::ceil(length * frequency));
    // The glide is kept as an interval, so it moves with the note: a voice going from 440 to 220
    // Hz takes a play at 880 down to 440.
    const double pitchEnd = voice.PitchEnd > 0.f ? play.Pitch * voice.PitchEnd / voice.Pitch : play.Pitch;
    const double cutoffEnd = voice.CutoffEnd > 0.f ? voice.CutoffEnd : voice.Cutoff;
    const double drive = 1.0 + 9.0 * std::clamp<double>(voice.Drive, 0.0, 1.0);
    // Dividing by this maps an input of 1 back to 1, however strong the drive is.
    const double driveNorm = std::tanh(drive);
    Biquad filter;
    double phase = 0.0;
    double modulator = 0.0;
    // Pitch, cutoff and tremolo move at a control rate of one value per 32 samples (0.7 ms).
    constexpr std::int64_t ControlSamples = 32;
    // The phase advance in cycles per sample; 441 Hz at 44100 Hz is 0.01.
    double step = 0.0;
    double tremolo = 1.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = first + i;
        if (at < 0) continue;
        if (at >= static_cast<std::int64_t>(out.size())) break;
        const double t = static_cast<double>(i) / frequency;
        // The test for at == 0 sets the step and the filter for a play that began before the
        // buffer, without waiting for the next multiple of 32.
        if (i % ControlSamples == 0 || at == 0) {
            // Runs from 0 to 1 over the held time and stays at 1 during the release. A play with
            // no held time takes the end values at once.
            const double progress = play.Held > 0.0 ? std::min(t / play.Held, 1.0) : 1.0;
            // Equal times give equal ratios, as the ear hears pitch: halfway from 400 to 100 Hz is
            // 200, not 250. The cutoff sweep works the same way.
            double pitch = play.Pitch * std::pow(pitchEnd / play.Pitch, progress);
            if (voice.VibratoDepth != 0.f) {
                pitch *= std::pow(2.0, voice.VibratoDepth * std::sin(TwoPi * voice.VibratoRate * t) / 12.0);
            }
            step = pitch / frequency;
            if (voice.Filter != SynthFilter::None) {
                filter.Set(voice.Filter, voice.Cutoff * std::pow(cutoffEnd / voice.Cutoff, progress), voice.Resonance,
                           frequency);
            }
            // Tremolo only lowers the level: a depth of 0.4 moves it between 1 and 0.6.
            tremolo = voice.TremoloDepth > 0.f
                          ? 1.0 - voice.TremoloDepth * (0.5 + 0.5 * std::sin(TwoPi * voice.TremoloRate * t))
                          : 1.0;
        }
        double x = 0.0;
        double p = phase;
        if (voice.FmIndex != 0.f) {
            // The index is in radians and the phase in cycles, hence the division. The floor on
            // the next line also folds negative phases back, -0.25 to 0.75.
            p += voice.FmIndex * std::sin(TwoPi * modulator) / TwoPi;
            p -= std::floor(p);
        }
        switch (voice.Wave) {
            case SynthWave::Sine:
                x = std::sin(TwoPi * p);
                break;
            case SynthWave::Triangle:
                x = 4.0 * std::abs(p - 0.5) - 1.0;
                break;
            case SynthWave::Saw:
                // The saw falls from 1 to -1 at the wrap, so the correction is subtracted; it puts
                // the sample at p = 0 on 0, the middle of the jump.
                x = 2.0 * p - 1.0 - PolyBlep(p, step);
                break;
            case SynthWave::Square:
                // The square jumps up at 0 and down at 0.5, so one correction is added and the
                // other, shifted by half a cycle, is subtracted.
                x = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, step) - PolyBlep(std::fmod(p + 0.5, 1.0), step);
                break;
            case SynthWave::Noise:
                x = noise.White();
                break;
            case SynthWave::Pink:
                x = noise.Pink();
                break;
            case SynthWave::Brown:
                x = noise.Brown();
                break;
        }
        phase += step;
        // Wrapping at each sample keeps the phase in the range PolyBlep expects and its precision
        // steady in long sounds.
        phase -= std::floor(phase);
        // Tied to the carrier's step, so the modulator follows glide and vibrato and the timbre
        // holds.
        modulator += step * voice.FmRatio;
        modulator -= std::floor(modulator);
        // The filter comes before the drive, so overtones added by the drive are not filtered. The
        // envelope comes last and does not change how hard the drive works.
        if (voice.Filter != SynthFilter::None) x = filter.Process(x);
        if (voice.Drive > 0.f) x = std::tanh(x * drive) / driveNorm;
        const double gain = play.Gain * Envelope(voice, t, play.Held) * tremolo;
        out[static_cast<std::size_t>(at)] += static_cast<float>(x * gain);
    }
}

// Freeverb's combs and all-passes (tunings for 44.1 kHz, scaled to the rate), one set per channel.
class Reverb {
public:
    // The spread lengthens each delay a little, so that two instances fed with the same input give
    // different tails.
    Reverb(double frequency, double size, double damping, int spread) {
        const double scale = frequency / 44100.0;
        constexpr std::array<int, 8> combs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        constexpr std::array<int, 4> allpasses = {556, 441, 341, 225};
        for (const int length : combs) _combs.push_back({std::vector<float>(Scaled(length + spread, scale)), 0, 0.f});
        for (const int length : allpasses)
            _allpasses.push_back({std::vector<float>(Scaled(length + spread, scale)), 0});
        // Gives 0.7 to 0.98, below 1 so that the echoes die out.
        _feedback = static_cast<float>(0.7 + 0.28 * std::clamp(size, 0.0, 1.0));
        _damp = static_cast<float>(0.4 * std::clamp(damping, 0.0, 1.0));
    }
    float Process(float input) {
        const float in = input * 0.015f;
        float out = 0.f;
        for (Comb& comb : _combs) {
            const float y = comb.Buffer[comb.At];
            // A low-pass inside the feedback loop: each pass loses some treble, so high tones fade
            // sooner than low ones.
            comb.Filtered = y * (1.f - _damp) + comb.Filtered * _damp;
            // The old value was read above before this overwrites it, which makes the delay
            // exactly the buffer's length.
            comb.Buffer[comb.At] = in + comb.Filtered * _feedback;
            if (++comb.At == comb.Buffer.size()) comb.At = 0;
            out += y;
        }
        // The combs run side by side on the same input, while the all-passes run in series on
        // their sum.
        for (Allpass& allpass : _allpasses) {
            const float buffered = allpass.Buffer[allpass.At];
            allpass.Buffer[allpass.At] = out + buffered * 0.5f;
            if (++allpass.At == allpass.Buffer.size()) allpass.At = 0;
            out = buffered - out;
        }
        return out;
    }

private:
    static std::size_t Scaled(int length, double scale) {
        // At least one sample, because Process reads the buffer without checking for an empty one.
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(length * scale)));
    }
    struct Comb {
        std::vector<float> Buffer;
        std::size_t At;
        float Filtered;
    };
    struct Allpass {
        std::vector<float> Buffer;
        std::size_t At;
    };
    std::vector<Comb> _combs;
    std::vector<Allpass> _allpasses;
    float _feedback;
    float _damp;
};

// Makes one play per repeat, or one per note and repeat: a Count of 3 with 2 notes gives 6. The
// notes of a repeat share its jitter, so they stay in tune and in time with each other.
std::vector<Play> PlaysOf(const SynthVoice& voice, double clipLength, Noise& random) {
    std::vector<Play> plays;
    const int repeats = std::max(voice.Count, 1);
    for (int r = 0; r < repeats; ++r) {
        const double jitter = voice.Jitter;
        // The first repeat starts exactly on time. Later ones shift by at most half the gap, so
        // with Every at 0.5 and full jitter that is 0.25 s either way, and no repeat overtakes
        // another.
        const double start =
            voice.Start + r * voice.Every + (r > 0 ? jitter * voice.Every * 0.5 * random.White() : 0.0);
        // Full jitter bends the pitch by up to a tenth either way; the gain on the next line is
        // only ever lowered, by up to 0.3 of its value.
        const double pitch = voice.Pitch * (1.0 + jitter * 0.1 * random.White());
        const double gain = voice.Gain * (1.0 - jitter * 0.3 * (0.5 + 0.5 * random.White()));
        if (voice.Notes.empty()) {
            // The length passed in includes the crossfade, so an open-ended tone still sounds in
            // the part that is folded over the loop's start.
            const double held = voice.Duration >= 0.f ? voice.Duration : std::max(clipLength - start, 0.0);
            plays.push_back({start, held, pitch, gain});
            continue;
        }
        for (const SynthNote& note : voice.Notes) {
            plays.push_back({start + note.At, std::max<double>(note.Length, 0.0),
                             pitch * std::pow(2.0, note.Semitones / 12.0), gain});
        }
    }
    return plays;
}

}  // namespace

std::vector<float> Synthesize(const SynthPatch& patch, int frequency) {
    const double rate = std::max(frequency, 1);
    const double length = std::max<double>(patch.Length, 0.0);
    // A seamless loop renders on past its end by the crossfade, then folds that into its start.
    const double fade = patch.Seamless ? std::min(0.5, length / 4.0) : 0.0;
    const auto frames = static_cast<std::size_t>(std::llround(length * rate));
    // A seamless clip of 2 s at 44100 Hz has 88200 frames and a fade of 0.5 s, so 110250 are
    // rendered.
    const auto rendered = frames + static_cast<std::size_t>(std::llround(fade * rate));
    const std::size_t channels = patch.Stereo ? 2 : 1;
    std::vector<float> left(rendered, 0.f);
    std::vector<float> right(patch.Stereo ? rendered : 0, 0.f);
    std::vector<float> voiceBuffer(rendered);
    Noise random(patch.Seed * 2654435761u + 1u);
    for (std::size_t v = 0; v < patch.Voices.size(); ++v) {
        const SynthVoice& voice = patch.Voices[v];
        std::fill(voiceBuffer.begin(), voiceBuffer.end(), 0.f);
        // The voice's index is part of the seed, so two noise voices in one patch do not run in
        // step. Its plays share the generator and continue the sequence.
        Noise noise(patch.Seed * 2246822519u + static_cast<std::uint32_t>(v) * 3266489917u + 7u);
        for (const Play& play : PlaysOf(voice, length + fade, random)) {
            RenderPlay(voice, play, rate, noise, voiceBuffer);
        }
        // Equal-power pan.
        const double angle = (std::clamp<double>(voice.Pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
        // The square root of 2 gives the centre a gain of 1 in both channels; hard left gets 1.41
        // and 0. A mono patch ignores Pan.
        const auto toLeft = static_cast<float>(patch.Stereo ? std::cos(angle) * std::numbers::sqrt2 : 1.0);
        const auto toRight = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
        for (std::size_t i = 0; i < rendered; ++i) {
            left[i] += voiceBuffer[i] * toLeft;
            if (patch.Stereo) right[i] += voiceBuffer[i] * toRight;
        }
    }
    if (patch.ReverbMix > 0.f) {
        const float wet = std::clamp(patch.ReverbMix, 0.f, 1.f);
        Reverb leftRoom(rate, patch.ReverbSize, patch.ReverbDamping, 0);
        Reverb rightRoom(rate, patch.ReverbSize, patch.ReverbDamping, 23);
        for (std::size_t i = 0; i < rendered; ++i) {
            // Taken before left[i] is overwritten. Both rooms hear the same mono sum, and the
            // stereo width comes from their different delays.
            const float dry = patch.Stereo ? 0.5f * (left[i] + right[i]) : left[i];
            left[i] = left[i] * (1.f - wet) + leftRoom.Process(dry) * wet * 3.f;
            if (patch.Stereo) right[i] = right[i] * (1.f - wet) + rightRoom.Process(dry) * wet * 3.f;
        }
    }
    // Runs after the reverb so that its tail is folded into the start as well.
    if (fade > 0.0) {
        const std::size_t fadeFrames = rendered - frames;
        for (std::size_t i = 0; i < fadeFrames; ++i) {
            const double w = static_cast<double>(i) / static_cast<double>(fadeFrames);
            // The squares of the two weights add up to 1, which holds the power steady. At i = 0
            // the result is the frame rendered right after the loop's last one, so the jump back
            // to the start continues the sound.
            const auto in = static_cast<float>(std::sqrt(w));
            const auto out = static_cast<float>(std::sqrt(1.0 - w));
            left[i] = left[i] * in + left[frames + i] * out;
            if (patch.Stereo) right[i] = right[i] * in + right[frames + i] * out;
        }
    }
    std::vector<float> samples(frames * channels);
    float peak = 0.f;
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i * channels] = left[i];
        if (patch.Stereo) samples[i * channels + 1] = right[i];
    }
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    // A Peak of 0 leaves the level as mixed, and a silent mix is skipped to avoid dividing by
    // zero. A mix that peaks at 2 with Peak 0.8 is scaled by 0.4.
    if (patch.Peak > 0.f && peak > 0.f) {
        const float scale = patch.Peak / peak;
        for (float& sample : samples) sample *= scale;
    }
    // Matters above all when the scaling was skipped, since summed voices can pass 1.
    for (float& sample : samples) sample = std::clamp(sample, -1.f, 1.f);
    return samples;
}

}  // namespace hush::engine

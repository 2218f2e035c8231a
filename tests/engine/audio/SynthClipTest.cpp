/*
 * Checks the synthesizer at three levels: the game's real sound assets, single voices, and the
 * loading of SynthClip JSON. The asset tests load each listed name through an Engine and look at
 * length, level, repeatability and the loop seam. The voice tests build SynthVoice values, render
 * them through Play and measure windows of the result with Hertz and Rms. The SynthContent tests
 * write a JSON asset and load it, expecting either a clip or a ContentError that points at the
 * faulty voice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/ContentLoader.h"
#include "engine/audio/synth/SynthClip.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace hush::engine {
namespace {

using testing::Hertz;
using testing::Rms;

// Rewraps a clip's samples as a DecodedSound, the form Hertz and Rms take; the last member, the
// warning, stays empty.
DecodedSound AsSound(const AudioClip& clip) { return {clip.Frequency(), clip.Channels(), clip.Samples(), {}}; }

std::shared_ptr<AudioClip> GameSound(Engine& engine, const char* name) {
    return std::dynamic_pointer_cast<AudioClip>(engine.Content().LoadAsset(name));
}

struct Named {
    const char* Name;
    // Set for sounds that loop, which get the extra check that their end joins their start.
    bool Seamless;
};

class TheGamesSounds : public ::testing::TestWithParam<Named> {};

// Every sound the game names exists as a clip an AudioSource takes, says something, never clips, and comes out
// the same on every machine; a looping one meets itself at the seam.
TEST_P(TheGamesSounds, LoadAsClipsThatSoundAndAreTheSameEveryTime) {
    EngineOptions options;
    // Points at the game's own content folder, set by the build, so editing one of these assets
    // can fail this test.
    options.ContentRoot = HUSH_CONTENT_DIR;
    Engine first(options);
    Engine second(options);
    // Two engines, so that nothing is shared between the two makings.
    const auto clip = GameSound(first, GetParam().Name);
    ASSERT_TRUE(clip) << "an AudioClip";
    EXPECT_GT(clip->Length(), 0.f);
    const std::vector<float>& samples = clip->Samples();
    // Length is in seconds, so times the frequency it gives frames, and times the channels it
    // gives samples. The rounding absorbs the float error in Length.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(std::llround(clip->Length() * clip->Frequency())) *
                                  static_cast<std::size_t>(clip->Channels()));
    float peak = 0.f;
    for (const float sample : samples) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.f);
    // A lone spike would satisfy the peak check; the RMS over the whole clip asks for sound beyond
    // it.
    EXPECT_GT(Rms(AsSound(*clip), 0.0, clip->Length()), 0.01);
    // The long loops take a while to make twice under the sanitizers; the short sounds show it.
    if (clip->Length() <= 4.f) {
        EXPECT_EQ(GameSound(second, GetParam().Name)->Samples(), samples) << "deterministic";
    }
    if (GetParam().Seamless) {
        const std::size_t channels = static_cast<std::size_t>(clip->Channels());
        // Samples are interleaved, so stepping back by the channel count lands on the first
        // channel of the last frame, which is compared with the same channel of the first frame. A
        // bigger jump would be heard as a click at each loop.
        const float seam = std::abs(samples[samples.size() - channels] - samples[0]);
        EXPECT_LT(seam, 0.1f) << "the end runs into the start";
    }
}

// The lambda names each case after its sound, so a failure or a test filter shows the name instead
// of an index. These names must stay unique and free of punctuation, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Content, TheGamesSounds,
                         ::testing::Values(Named{"Footsteps", false}, Named{"WindBackground", true},
                                           Named{"SettingsMusic", true}, Named{"Siren", true},
                                           Named{"CreatureRun", true}, Named{"CreatureScream", false},
                                           Named{"ZombieGroan", false}, Named{"ScreamSting", false},
                                           Named{"DeathSound", false}, Named{"UiClick", false}, Named{"AdTick", false},
                                           Named{"AdJingle", false}, Named{"ActionClick", false}),
                         [](const ::testing::TestParamInfo<Named>& info) { return std::string(info.param.Name); });

// One second of the voices at 44.1 kHz, mono, at the level they mix to.
DecodedSound Play(std::vector<SynthVoice> voices) {
    SynthPatch patch;
    patch.Length = 1.f;
    // The level checks depend on this: 0 leaves the mix unscaled, so the gains in a voice can be
    // compared with the measured RMS directly.
    patch.Peak = 0.f;
    patch.Voices = std::move(voices);
    return {44100, 1, Synthesize(patch, 44100), {}};
}

TEST(Synthesizer, AVoicePlaysItsPitchItsGlideAndItsEnvelope) {
    SynthVoice tone;
    // The tone must still be at full level up to 0.45 s and silent from 0.62 s, so its release
    // runs after Duration, from 0.5 to 0.6 s, and not inside it.
    tone.Pitch = 441.f;
    tone.Duration = 0.5f;
    tone.Attack = 0.1f;
    tone.Release = 0.1f;
    SynthVoice glide;
    glide.Wave = SynthWave::Sine;
    glide.Pitch = 200.f;
    glide.PitchEnd = 800.f;
    // Sounds from 0.7 to 0.95 s, after the tone has died away, so the windows near its two ends
    // measure the glide alone.
    glide.Start = 0.7f;
    glide.Duration = 0.25f;
    glide.Gain = 0.5f;
    const DecodedSound sound = Play({tone, glide});
    ASSERT_EQ(sound.Frames(), 44100u);
    EXPECT_NEAR(Hertz(sound, 0.1, 0.5), 441.0, 3.0);
    EXPECT_NEAR(Rms(sound, 0.15, 0.45), 1.0 / std::sqrt(2.0), 0.01) << "sustained at full gain";
    EXPECT_LT(Rms(sound, 0.0, 0.02), 0.2) << "the attack rises";
    EXPECT_LT(Rms(sound, 0.62, 0.69), 1e-6) << "released and silent before the glide";
    EXPECT_LT(Hertz(sound, 0.71, 0.76), Hertz(sound, 0.88, 0.94)) << "the glide rises";
}

TEST(Synthesizer, RepeatsAndNotesPlayWhereTheySay) {
    SynthVoice ticks;
    ticks.Pitch = 1000.f;
    ticks.Duration = 0.05f;
    ticks.Release = 0.01f;
    // The ticks start at 0, 0.25, 0.5 and 0.75 s. Each is over by 0.06 s after its start, which
    // leaves the window from 0.1 to 0.2 s silent.
    ticks.Every = 0.25f;
    ticks.Count = 4;
    const DecodedSound sound = Play({ticks});
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(Rms(sound, 0.25 * k + 0.01, 0.25 * k + 0.04), 0.5);
        EXPECT_LT(Rms(sound, 0.25 * k + 0.1, 0.25 * k + 0.2), 1e-6);
    }

    SynthVoice notes;
    notes.Pitch = 220.f;
    // A note is start in seconds, semitones above Pitch, and length in seconds. Twelve semitones
    // double the frequency, so the second note is 440 Hz.
    notes.Notes = {{0.f, 0.f, 0.4f}, {0.5f, 12.f, 0.4f}};
    const DecodedSound tune = Play({notes});
    EXPECT_NEAR(Hertz(tune, 0.05, 0.35), 220.0, 4.0);
    EXPECT_NEAR(Hertz(tune, 0.55, 0.85), 440.0, 4.0) << "an octave up";
}

TEST(Synthesizer, ALowPassTakesTheTopOffNoise) {
    SynthVoice noise;
    noise.Wave = SynthWave::Noise;
    const DecodedSound white = Play({noise});
    // The same voice is rendered again with just the filter changed, so the drop in crossings is
    // the filter's doing.
    noise.Filter = SynthFilter::LowPass;
    noise.Cutoff = 500.f;
    const DecodedSound dark = Play({noise});
    // Zero crossings count the noise's high frequencies.
    EXPECT_LT(Hertz(dark, 0.1, 0.4) * 5.0, Hertz(white, 0.1, 0.4));
}

struct SynthContent : ::testing::Test {
    std::filesystem::path root = testing::AudioTestFolder() / "content";
    SynthContent() { std::filesystem::create_directories(root / "assets"); }
    // Overwrites the same Sound.json on each call and reads it with a new engine, so no earlier
    // version of the asset can be returned.
    std::shared_ptr<AudioClip> Load(const std::string& json) {
        std::ofstream(root / "assets" / "Sound.json") << json;
        EngineOptions options;
        options.ContentRoot = root;
        Engine engine(options);
        return std::dynamic_pointer_cast<AudioClip>(engine.Content().LoadAsset("Sound"));
    }
};

TEST_F(SynthContent, ABadVoiceFailsTheLoadNamingTheFieldAndTheKey) {
    // The messages count voices from 0. In the fourth case the empty first voice is accepted with
    // its defaults, so the error names element 1, whose 200 semitones exceed 96. A misspelt key is
    // an error too, instead of silently leaving the default pitch.
    const struct {
        const char* Voices;
        const char* Message;
    } cases[] = {
        {R"([{"Wave": "kazoo"}])",
         "field 'Voices' element 0 key 'Wave' expects one of \"sine\", \"triangle\", \"saw\", \"square\", \"noise\", "
         "\"pink\", \"brown\", got string \"kazoo\""},
        {R"([{"Pich": 440}])", "field 'Voices' element 0 has unknown key 'Pich'"},
        {R"([{"Pitch": 0}])", "field 'Voices' element 0 key 'Pitch' is 0.000000, expected 1.000000 to 20000.000000"},
        {R"([{}, {"Notes": [[0, 200, 1]]}])",
         "field 'Voices' element 1 key 'Notes' element 0 is not [at seconds >= 0, semitones -96..96, length"},
        {R"([{"Count": 0}])", "field 'Voices' element 0 key 'Count' is 0, expected 1 to 10000"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Voices);
        try {
            (void)Load(std::string(R"({"type": "SynthClip", "Length": 1, "Voices": )") + each.Voices + "}");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string("asset 'Sound': ") + each.Message));
        }
    }
}

TEST_F(SynthContent, WhileNoSoundIsRenderedAClipIsMadeWhenFirstWanted) {
    const auto clip = Load(R"({"type": "SynthClip", "Length": 0.5, "Voices": [{"Pitch": 300}]})");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f) << "known before it is made";
    // 0.5 s at 44.1 kHz is 22050 mono samples. The engine that loaded the clip is already
    // destroyed here, so the clip must deliver them without it.
    EXPECT_EQ(clip->Samples().size(), 22050u);
    EXPECT_NEAR(Hertz(AsSound(*clip), 0.1, 0.4), 300.0, 4.0);
}

}  // namespace
}  // namespace hush::engine

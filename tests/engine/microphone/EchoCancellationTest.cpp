/*
 * Runs the whole engine with a microphone that hears the game's own output, and checks that echo
 * cancellation removes the siren but lets a voice through. Sound goes from the audio sources to an
 * output file and through the loopback path, with its delay, gain and optional voice, into the
 * microphone and its clip. A probe component reads that clip on every physics step and notes when
 * the game would have been lost. The engine is stepped by hand in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/Component.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/microphone/LoopbackMicrophone.h"
#include "engine/microphone/Microphone.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

// Reads the loudness on every physics step as the game does: the mean absolute value of the 64 samples before
// the capture position, times the default sensitivity of 10; above 5 the game is lost.
class LoudnessProbe final : public Component {
public:
    void FixedUpdate() override {
        // The clip is handed over only after the scene has loaded and recording has started; until
        // then there is nothing to measure.
        if (!Clip) return;
        const int start = GetEngine().GetMicrophone().GetPosition("") - 64;
        // The position is below 64 at the start of a recording and again just after the looping
        // clip wraps. Such a step is skipped.
        if (start < 0) return;
        Clip->GetData(_window, start);
        float sum = 0.f;
        for (const float sample : _window) sum += std::fabs(sample);
        // Samples that all have a size of 0.6 give 0.6 * 10 = 6, over the limit of 5; at 0.5 they
        // give exactly 5, which does not lose.
        const float value = sum / 64.f * 10.f;
        const double now = GetEngine().GetTime().TimeSinceStart();
        // Keeps the first loss only; a negative LostAt means that the game has not been lost.
        if (value > 5.f && LostAt < 0.0) LostAt = now;
        if (now >= MeasureFrom) {
            Loudest = std::max(Loudest, value);
            Quietest = std::min(Quietest, value);
        }
    }

    std::shared_ptr<CaptureClip> Clip;
    double MeasureFrom = 0.0;
    double LostAt = -1.0;
    float Loudest = 0.f;
    // Starts above any loudness that samples within full scale can give, which is 10, so the first
    // measured step replaces it.
    float Quietest = 1000.f;

private:
    std::array<float, 64> _window{};
};

// The game's siren played out loud, its sound coming back into a loopback microphone 40 ms later at 2.5 times
// its level (a phone's speaker beside its microphone).
struct SirenRoom {
    Engine engine;
    std::filesystem::path File;
    // These three point at components the scene owns, and are filled in while it is being built.
    LoudnessProbe* probe = nullptr;
    AudioSource* wind = nullptr;
    AudioSource* siren = nullptr;

    SirenRoom(bool cancel, const std::string& voice)
        : engine([] {
              EngineOptions options;
              options.ContentRoot = HUSH_CONTENT_DIR;
              return options;
          }()),
          File(std::filesystem::path(::testing::TempDir()) /
               ("hush-echo-" + std::to_string(::getpid()) + "-" + std::to_string(cancel) +
                std::to_string(voice.size()) + ".wav")) {
        // Writing to a file means that the test needs no sound hardware. The name is made of the
        // process id, the cancel flag and the length of the voice text, which differ between the
        // scenarios below, so none shares a file with another.
        engine.Audio().OutputToFile(File);
        engine.GetMicrophone().SetBackend(
            std::make_unique<LoopbackMicrophoneBackend>(ParseLoopbackPath("40,2.5" + voice)));
        engine.GetMicrophone().SetEchoCancellation(cancel);
        auto clip = [&](const char* name) {
            return std::dynamic_pointer_cast<AudioClip>(engine.Content().LoadAsset(name));
        };
        testing::LoadCodeScene(engine, "Room", [&](Scene& scene) {
            probe = &scene.CreateObject("Probe").AddComponent<LoudnessProbe>();
            auto source = [&](const char* name) {
                AudioSource& added = scene.CreateObject(name).AddComponent<AudioSource>();
                // Nothing starts by itself: the wind is started at the end of this constructor and
                // the siren by the test, once the canceller has had time with the wind alone.
                added.SetPlayOnAwake(false);
                added.SetLoop(true);
                added.SetClip(clip(name));
                return &added;
            };
            wind = source("WindBackground");
            wind->SetVolume(0.3f);
            siren = source("Siren");
        });
        probe->Clip = engine.GetMicrophone().Start("", true, 5, 44100);
        wind->Play();
    }
    ~SirenRoom() {
        // The output is taken off the file before the file is deleted.
        engine.Audio().OutputToNothing();
        std::filesystem::remove(File);
    }

    void Seconds(double seconds) {
        // Rounds to whole frames, so a product that falls just short of a whole number does not
        // lose one; 8 s are 480 frames.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) engine.Frame(1.f / 60.f);
    }
};

struct Scenario {
    const char* Name;
    bool Cancel;
    // Text added to the loopback path as it stands, so it has to begin with its own "+"; empty
    // means that nobody speaks.
    std::string Voice;
    bool Loses;
};

class EchoCancellation : public ::testing::TestWithParam<Scenario> {};

// Eight seconds of the day's wind (the canceller learns the room), then the siren at full volume for six.
TEST_P(EchoCancellation, TheGameIsDeafToItsOwnSirenButNotToThePlayer) {
    const Scenario& scenario = GetParam();
    SirenRoom room(scenario.Cancel, scenario.Voice);
    room.Seconds(8.0);
    ASSERT_LT(room.probe->LostAt, 0.0) << "the wind alone never loses";
    room.siren->Play();
    room.probe->MeasureFrom = 8.0;
    room.Seconds(6.0);
    if (scenario.Loses) {
        // The time matters as well as the loss: it has to come after the siren starts at 8 s.
        EXPECT_GT(room.probe->LostAt, 8.0) << "loudest " << room.probe->Loudest;
    } else {
        EXPECT_LT(room.probe->LostAt, 0.0) << "loudest " << room.probe->Loudest;
        EXPECT_LT(room.probe->Loudest, 4.f) << "well clear of the limit";
    }
}

// The cry has a level of 0.6 from second 12 to 12.5, while the siren is playing. That is a
// loudness of 6 by itself, so it has to lose the game even with the siren cancelled.
INSTANTIATE_TEST_SUITE_P(Siren, EchoCancellation,
                         ::testing::Values(Scenario{"CancellationOffHearsTheSiren", false, "", true},
                                           Scenario{"CancellationOnDoesNot", true, "", false},
                                           Scenario{"ACryOnTheSirenStillLoses", true, "+0@0,0.6@12,0@12.5", true}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.Name); });

// While the game is silent, a voice goes through the canceller as it was spoken, however loud: speexdsp mutes a
// frame it finds near full scale, which would make a cry inaudible.
TEST(EchoCancellation, AVoiceIsHeardAsLoudAsItIsWhileTheGameIsSilent) {
    for (const float amplitude : {0.3f, 0.8f, 1.f}) {
        SCOPED_TRACE(amplitude);
        Engine engine;
        const auto file =
            std::filesystem::path(::testing::TempDir()) / ("hush-echo-voice-" + std::to_string(::getpid()) + ".wav");
        engine.Audio().OutputToFile(file);
        // The voice starts at 0.5 s and holds its level, over a path of 40 ms at gain 1.
        engine.GetMicrophone().SetBackend(std::make_unique<LoopbackMicrophoneBackend>(
            ParseLoopbackPath("40,1+" + std::to_string(amplitude) + "@0.5")));
        engine.GetMicrophone().SetEchoCancellation(true);
        LoudnessProbe* probe = nullptr;
        testing::LoadCodeScene(
            engine, "Quiet", [&](Scene& scene) { probe = &scene.CreateObject("Probe").AddComponent<LoudnessProbe>(); });
        probe->Clip = engine.GetMicrophone().Start("", true, 5, 44100);
        // Measuring starts half a second after the voice does, so its onset is left out. The 180
        // frames last 3 s, of which about 2 are measured.
        probe->MeasureFrom = 1.0;
        for (int i = 0; i < 180; ++i) engine.Frame(1.f / 60.f);
        // The tolerance is 1 percent of the expected loudness: 3 give or take 0.03 for a level of
        // 0.3. Loudest and Quietest together pin every measured step, so a single muted frame
        // would pull Quietest down.
        EXPECT_NEAR(probe->Loudest, amplitude * 10.f, amplitude * 0.1f);
        EXPECT_NEAR(probe->Quietest, amplitude * 10.f, amplitude * 0.1f) << "no frame muted";
        // The next amplitude uses the same file name, so the file has to be let go of and removed
        // before the loop comes round.
        engine.Audio().OutputToNothing();
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace hush::engine

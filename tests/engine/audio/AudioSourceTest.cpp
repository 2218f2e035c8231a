/*
 * Checks how an audio source keeps its position in game time, with no sound output set. Most tests
 * build an AudioFixture, which loads a scene with one source, then call Play, step the engine by
 * frames of a chosen length and compare Time, IsPlaying and the audio system's PlayingCount.
 * Stopping, switching off, setting a new clip and destroying the object all end the playing.
 * Others cover the shape of clips, loading from JSON content and steady frames without
 * allocations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::LoadCodeScene;

// A walker with an audio source holding a one-second clip, in a running scene.
struct AudioFixture {
    Engine engine;
    MemoryLogSink log;
    SceneObject* walker = nullptr;
    AudioSource* source = nullptr;

    explicit AudioFixture(bool loop = false, bool playOnAwake = false) {
        // One type stands for the whole set: if it is registered already, registering again is
        // skipped.
        if (!engine.Components().Find("AudioSource")) RegisterAudioComponents(engine.Components());
        engine.Log().AddSink(log);
        // The callback fills walker and source while the scene is being built. Play on awake has
        // to be set in there too, since a source with it is expected to play as soon as the
        // constructor returns.
        LoadCodeScene(engine, "Audio", [&](Scene& scene) {
            walker = &scene.CreateObject("Walker");
            source = &walker->AddComponent<AudioSource>();
            source->SetClip(AudioClip::Create("footsteps", 1.f));
            source->SetLoop(loop);
            source->SetPlayOnAwake(playOnAwake);
        });
    }
    // log is declared after engine and so destroyed before it; the sink must be out by then.
    ~AudioFixture() { engine.Log().RemoveSink(log); }

    void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) engine.Frame(seconds);
    }
};

TEST(AudioSource, PlaysInGameTimeAndStopsAtTheEndOfAClipThatDoesNotLoop) {
    AudioFixture fixture;
    EXPECT_FALSE(fixture.source->IsPlaying()) << "not set to play on awake";
    fixture.source->Play();
    fixture.Frames(3, 0.25f);
    EXPECT_TRUE(fixture.source->IsPlaying());
    EXPECT_NEAR(fixture.source->Time(), 0.75f, 1e-5f);

    // If the scale were ignored, these three frames would carry the position from 0.75 s past the
    // end of the one-second clip.
    fixture.engine.GetTime().SetTimeScale(0.f);
    fixture.Frames(3, 0.25f);
    EXPECT_NEAR(fixture.source->Time(), 0.75f, 1e-5f) << "a time scale of 0 holds the sound";
    fixture.engine.GetTime().SetTimeScale(1.f);

    // 0.75 + 0.25 reaches the length exactly, and that already counts as the end. Time then goes
    // back to 0 instead of resting at 1.
    fixture.Frames(1, 0.25f);
    EXPECT_FALSE(fixture.source->IsPlaying());
    EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
    EXPECT_EQ(fixture.engine.Audio().PlayingCount(), 0u) << "a stopped source costs the audio system nothing";
}

TEST(AudioSource, ALoopingSourceWrapsAndPlaysOn) {
    AudioFixture fixture(/*loop=*/true);
    fixture.source->Play();
    // 5 * 0.3 s = 1.5 s, which wraps to 0.5. The overshoot has to be kept: the fourth frame
    // reaches 1.2 and leaves 0.2, while a reset to 0 there would end at 0.3.
    fixture.Frames(5, 0.3f);
    EXPECT_TRUE(fixture.source->IsPlaying());
    EXPECT_NEAR(fixture.source->Time(), 0.5f, 1e-5f);
}

TEST(AudioSource, PlayRestartsFromTheStartAndStopRewinds) {
    AudioFixture fixture;
    fixture.source->Play();
    fixture.Frames(2, 0.25f);
    // Called while the source is playing at 0.5 s, so it must rewind and not just carry on.
    fixture.source->Play();
    EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
    fixture.Frames(1, 0.25f);
    EXPECT_NEAR(fixture.source->Time(), 0.25f, 1e-5f);

    fixture.source->Stop();
    EXPECT_FALSE(fixture.source->IsPlaying());
    EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
    // Frames that pass after Stop must not move the position.
    fixture.Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
    fixture.source->Play();
    fixture.Frames(1, 0.25f);
    EXPECT_NEAR(fixture.source->Time(), 0.25f, 1e-5f);
}

TEST(AudioSource, SwitchingTheSourceOrItsObjectOffStopsIt) {
    struct Case {
        const char* Name;
        bool PlayOnAwake;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*Switch)(AudioFixture&, bool on);
        bool PlayingWhenBack;
    };
    const Case cases[] = {
        {"disabled", false, [](AudioFixture& f, bool on) { f.source->SetEnabled(on); }, false},
        {"inactive", false, [](AudioFixture& f, bool on) { f.walker->SetActive(on); }, false},
        {"disabled, plays on awake", true, [](AudioFixture& f, bool on) { f.source->SetEnabled(on); }, true},
        {"inactive, plays on awake", true, [](AudioFixture& f, bool on) { f.walker->SetActive(on); }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        AudioFixture fixture(/*loop=*/true, each.PlayOnAwake);
        // Starts the sources that do not play on awake and restarts those that do, so that each
        // case is playing when it is switched off.
        fixture.source->Play();
        fixture.Frames(2, 0.25f);
        each.Switch(fixture, false);
        EXPECT_FALSE(fixture.source->IsPlaying());
        EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
        each.Switch(fixture, true);
        // Coming back is a new start only for a source that plays on awake; one started by hand
        // stays stopped. Time is 0 in both cases, as no frame has run in between.
        EXPECT_EQ(fixture.source->IsPlaying(), each.PlayingWhenBack);
        EXPECT_FLOAT_EQ(fixture.source->Time(), 0.f);
    }
}

TEST(AudioSource, PlayOnADisabledSourceIsRefusedWithAWarning) {
    AudioFixture fixture;
    fixture.source->SetEnabled(false);
    fixture.source->Play();
    EXPECT_FALSE(fixture.source->IsPlaying());
    // Comparing the whole log also shows that the refusal is told once and that nothing else was
    // logged.
    EXPECT_EQ(fixture.log.Texts(),
              (std::vector<std::string>{
                  "AudioSource on 'Walker': cannot play while the source is disabled or its object inactive"}));
}

TEST(AudioSource, ASourceThatPlaysOnAwakeStartsWhenTheSceneWakes) {
    AudioFixture fixture(/*loop=*/false, /*playOnAwake=*/true);
    EXPECT_TRUE(fixture.source->IsPlaying());
    // The new clip does not start by itself, even though this source plays on awake.
    fixture.source->SetClip(AudioClip::Create("wind", 5.f));
    EXPECT_FALSE(fixture.source->IsPlaying()) << "a new clip stops the old one";
}

TEST(AudioSource, DestroyingAPlayingSourceLeavesTheAudioSystem) {
    AudioFixture fixture;
    fixture.source->Play();
    // The source is still playing here, so the audio system has to let go of it. Neither walker
    // nor source may be used after this.
    fixture.engine.ActiveScene()->Destroy(*fixture.walker);
    fixture.Frames(1, 0.1f);
    EXPECT_EQ(fixture.engine.Audio().PlayingCount(), 0u);
    fixture.Frames(1, 0.1f);  // nothing left to touch the freed source
}

TEST(AudioSource, VolumeIsClampedToTheLinearRange) {
    AudioFixture fixture;
    // NaN compares false with both bounds, so std::clamp would pass it through; it has to come out
    // as 0.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.5f, 1.f}, {-0.2f, 0.f}, {std::nanf(""), 0.f}};
    for (const auto& [given, expected] : cases) {
        fixture.source->SetVolume(given);
        EXPECT_FLOAT_EQ(fixture.source->Volume(), expected) << given;
    }
}

TEST(AudioClip, SamplesGiveTheLengthAndBadShapesAreRefused) {
    // 44100 samples in 2 channels are 22050 frames, which at 22050 per second last 1 s. Forgetting
    // the channels would give 2 s.
    const auto clip = AudioClip::FromSamples("tone", std::vector<float>(44100, 0.f), 22050, 2);
    EXPECT_FLOAT_EQ(clip->Length(), 1.f);
    EXPECT_EQ(clip->Name(), "tone");
    // Three samples cannot be shared evenly between two channels.
    EXPECT_THROW((void)AudioClip::FromSamples("odd", std::vector<float>(3, 0.f), 44100, 2), std::invalid_argument);
    // With a rate of 0 no length can be worked out.
    EXPECT_THROW((void)AudioClip::FromSamples("none", {}, 0), std::invalid_argument);
}

TEST(AudioSource, SteadyFramesOfPlayingSourcesAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    AudioFixture fixture(/*loop=*/true);
    fixture.source->Play();
    // Lets first-time allocations happen before counting. The 300 frames that follow last 5 s, so
    // the looping one-second clip also wraps several times.
    fixture.Frames(10, 1.f / 60.f);
    const std::size_t before = testing::AllocationCount();
    fixture.Frames(300, 1.f / 60.f);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    EXPECT_TRUE(fixture.source->IsPlaying());
}

TEST(AudioSource, ClipsAndSourcesLoadFromContent) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "hush-audio-content" / "content";
    // Clears what an earlier run that broke off may have left, so that only the two files written
    // below are loaded.
    std::filesystem::remove_all(root.parent_path());
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "assets");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // engine reads it.
    std::ofstream(root / "assets" / "Wind.json") << R"({"type": "AudioClip", "Length": 2.5})";
    std::ofstream(root / "scenes" / "test.json") << R"({"scene": "Test", "objects": [{"name": "Ambience",
        "components": [{"type": "AudioSource", "Clip": "Wind", "Volume": 0.4, "Loop": true, "PlayOnAwake": true}]}]})";
    EngineOptions options;
    options.ContentRoot = root;
    {
        // The enclosing block destroys the engine before its content folder is removed.
        Engine engine(options);
        if (!engine.Components().Find("AudioSource")) RegisterAudioComponents(engine.Components());
        engine.Content().RegisterScenes();
        Scene& scene = engine.Scenes().LoadSceneNow("Test");
        const AudioSource& source = *scene.Find("Ambience")->GetComponent<AudioSource>();
        EXPECT_TRUE(source.IsPlaying());
        // The JSON gives the clip no name; it takes that of its file, which is also how the scene
        // refers to it.
        EXPECT_EQ(source.Clip()->Name(), "Wind");
        EXPECT_FLOAT_EQ(source.Clip()->Length(), 2.5f);
        EXPECT_FLOAT_EQ(source.Volume(), 0.4f);
        for (int i = 0; i < 10; ++i) engine.Frame(0.3f);
        // 10 * 0.3 s = 3 s, and one pass of the 2.5 s clip leaves 0.5.
        EXPECT_NEAR(source.Time(), 0.5f, 1e-4f);
    }
    std::filesystem::remove_all(root.parent_path());
}

}  // namespace
}  // namespace hush::engine

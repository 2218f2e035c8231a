/*
 * Renders short scenes and checks the mix itself: level, pitch, silence and timing. Most tests
 * play a generated sine through a HeardScene, step the engine in frames of 1/60 s and then call
 * Heard, which ends the output and reads the file back, so it has to come after the last frame.
 * The device tests use a ScriptedDevice instead: the test and the device share one Script, through
 * which the test drains the queue as if time passed and sees what the engine opened and queued.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/DebugLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace hush::engine {
namespace {

using testing::HeardScene;
using testing::Hertz;
using testing::Rms;
using testing::Tone;

TEST(AudioOutput, AFileHearsEachSourceForTheGameTimeItPlays) {
    HeardScene scene(Tone(441.0, 0.5f));
    scene.Frames(15);  // 0.25 s of silence
    scene.source->Play();
    scene.Frames(60);  // 1 s: the half-second tone, then silence
    const DecodedSound heard = scene.Heard();
    ASSERT_EQ(heard.Channels, 2);
    ASSERT_EQ(heard.Frequency, AudioSystem::Frequency);
    // 75 frames of 1/60 s make 1.25 s. The length must match to the sample, so rounding in single
    // frames may not add up.
    EXPECT_EQ(heard.Frames(), static_cast<std::size_t>(1.25 * AudioSystem::Frequency)) << "exactly the game time";
    EXPECT_EQ(Rms(heard, 0.0, 0.25), 0.0) << "nothing before the source starts";
    // The tone lasts from 0.25 s to 0.75 s; this window stays clear of both edges, so the level is
    // that of the steady sine. At amplitude 0.5 its full RMS would be about 0.354.
    const double level = Rms(heard, 0.3, 0.7);
    EXPECT_GT(level, 0.15) << "a 2D source of volume 1 is heard at about its own level in each ear";
    EXPECT_NEAR(Rms(heard, 0.3, 0.7, 1), level, level * 0.01) << "in the middle of the stereo picture";
    // One zero crossing more or less in 0.4 s shifts the result by 2.5 Hz, so the tolerance allows
    // for two.
    EXPECT_NEAR(Hertz(heard, 0.3, 0.7), 441.0, 5.0);
    EXPECT_LT(Rms(heard, 0.77, 1.25), 1e-3) << "a clip that does not loop ends";
}

TEST(AudioOutput, ThreeDSourcesFadeWithTheDistanceToTheListener) {
    struct Case {
        float Distance;
        double Gain;  // relative to a source within MinDistance
    };
    // Gain is MinDistance / distance, with the distance held to 1 to 20: 8 gives 1/8, and 40
    // counts as 20 and gives 0.05.
    const Case cases[] = {{0.5f, 1.0}, {2.f, 0.5}, {8.f, 0.125}, {40.f, 0.05}};
    double reference = 0.0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Distance);
        HeardScene scene(Tone(300.0, 2.f), {0.f, 0.f, each.Distance});
        scene.source->SetSpatial(true);
        scene.source->SetLoop(true);
        // MinDistance 1: full volume within it, 1/distance beyond; MaxDistance 20 holds the level past it.
        EXPECT_FLOAT_EQ(scene.source->MinDistance(), 1.f);
        scene.source->SetDistances(1.f, 20.f);
        scene.source->Play();
        scene.Frames(30);
        const DecodedSound heard = scene.Heard();
        // The mean of both ears, so that a slight difference between left and right does not count
        // as a change in level.
        const double level = (Rms(heard, 0.1, 0.5, 0) + Rms(heard, 0.1, 0.5, 1)) / 2.0;
        // The first case becomes the reference for the rest, so it has to stay the one with a gain
        // of 1.
        if (reference == 0.0) reference = level;
        EXPECT_NEAR(level / reference, each.Gain, each.Gain * 0.05);
    }
}

TEST(AudioOutput, ASourceAheadIsHeardInBothEarsOneToTheRightMostlyInTheRightEar) {
    HeardScene ahead(Tone(300.0, 1.f), {0.f, 0.f, 3.f}, "ahead");
    HeardScene right(Tone(300.0, 1.f), {3.f, 0.f, 0.f}, "right");
    for (HeardScene* scene : {&ahead, &right}) {
        scene->source->SetSpatial(true);
        scene->source->Play();
        scene->Frames(30);
    }
    const DecodedSound front = ahead.Heard();
    const DecodedSound side = right.Heard();
    EXPECT_NEAR(Rms(front, 0.1, 0.4, 0), Rms(front, 0.1, 0.4, 1), Rms(front, 0.1, 0.4, 1) * 0.02);
    // The listener faces +Z with +X on its right. If the handedness were mixed up, the louder
    // channel would be 0 and this would fail.
    EXPECT_GT(Rms(side, 0.1, 0.4, 1), 3.0 * Rms(side, 0.1, 0.4, 0))
        << "+X is the listener's right: " << Rms(side, 0.1, 0.4, 0) << " left, " << Rms(side, 0.1, 0.4, 1) << " right";
}

TEST(AudioOutput, TheMixerGroupsSetTheGainAndMinusEightyIsSilence) {
    struct Case {
        float Decibels;
        double Gain;
    };
    const Case cases[] = {{0.f, 1.0}, {-6.0206f, 0.5}, {-80.f, 0.0}};
    double reference = 0.0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Decibels);
        HeardScene scene(Tone(300.0, 1.f));
        scene.engine.Mixer().AddGroup("Effects");
        scene.engine.Mixer().ExposeVolume("EffectsVolume", "Effects");
        ASSERT_TRUE(scene.engine.Mixer().SetFloat("EffectsVolume", each.Decibels));
        scene.source->SetOutput("Effects");
        // Applies to every case alike, so it cancels out in level / reference.
        scene.source->SetVolume(0.5f);
        scene.source->Play();
        scene.Frames(30);
        const double level = Rms(scene.Heard(), 0.1, 0.4);
        if (reference == 0.0) reference = level;
        // At -80 dB the samples must be exactly 0; a tolerance would let a faint signal pass.
        if (each.Gain == 0.0) {
            EXPECT_EQ(level, 0.0);
        } else {
            EXPECT_NEAR(level / reference, each.Gain, 0.01);
        }
    }
}

TEST(AudioOutput, PitchPlaysFasterAndHigherAndAnOctaveUpEndsInHalfTheTime) {
    HeardScene scene(Tone(300.0, 0.8f));
    scene.source->SetPitch(2.f);
    scene.source->Play();
    scene.Frames(60);
    EXPECT_FALSE(scene.source->IsPlaying());
    const DecodedSound heard = scene.Heard();
    // Twice 300 Hz. The window ends before 0.4 s, where the sped-up clip runs out.
    EXPECT_NEAR(Hertz(heard, 0.05, 0.35), 600.0, 8.0);
    EXPECT_LT(Rms(heard, 0.42, 1.0), 1e-3) << "0.8 s of clip at double speed last 0.4 s";
}

TEST(AudioOutput, ALoopingSourcePlaysOnWithoutAGapAndStopSilencesItAtOnce) {
    // 300 Hz fits 30 whole cycles into 0.1 s, so the end of the clip joins its start smoothly.
    HeardScene scene(Tone(300.0, 0.1f));
    scene.source->SetLoop(true);
    scene.source->Play();
    scene.Frames(30);
    scene.source->Stop();
    scene.Frames(30);
    const DecodedSound heard = scene.Heard();
    // The first window covers several repeats, the second the first pass alone; gaps at the joins
    // would pull the first one's level down.
    EXPECT_NEAR(Rms(heard, 0.05, 0.45), Rms(heard, 0.0, 0.1), 0.01) << "loops on past its 0.1 s";
    // Stop comes after 30 frames, at 0.5 s. From 0.52 s on the mix must be exactly 0, not merely
    // quiet.
    EXPECT_EQ(Rms(heard, 0.52, 1.0), 0.0);
}

TEST(AudioOutput, HrtfSwitchesOnAndOffWhileTheGameRuns) {
    HeardScene scene(Tone(300.0, 1.f), {2.f, 0.f, 1.f});
    scene.source->SetSpatial(true);
    // The clip lasts 1 s and the test 1.5 s, so without looping the source would have ended before
    // the last check.
    scene.source->SetLoop(true);
    scene.source->Play();
    EXPECT_FALSE(scene.engine.Audio().IsHrtfOn());
    scene.Frames(30);
    scene.engine.Audio().SetHrtf(true);
    EXPECT_TRUE(scene.engine.Audio().IsHrtfOn());
    scene.Frames(30);
    scene.engine.Audio().SetHrtf(false);
    EXPECT_FALSE(scene.engine.Audio().IsHrtfOn());
    scene.Frames(30);
    EXPECT_TRUE(scene.source->IsPlaying()) << "sources play on through a switch";
    // This window lies in the second stretch, 0.5 s to 1 s, while HRTF is on. Channel 1 is the
    // right ear, the side the source is on.
    EXPECT_GT(Rms(scene.Heard(), 0.6, 0.9, 1), 0.05);
}

TEST(AudioOutput, WithoutAnOutputNothingIsRendered) {
    Engine engine;
    testing::LoadCodeScene(engine, "Quiet", [](Scene& scene) {
        auto& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
        // Nothing here calls Play: the source starts by itself, because playing on awake is its
        // default. HeardScene turns that off.
        source.SetClip(Tone(300.0, 1.f));
    });
    // Half a second of a one-second clip, so the source is still playing when it is counted.
    for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60.f);
    EXPECT_FALSE(engine.Audio().IsRendering());
    EXPECT_EQ(engine.Audio().RenderedFrames(), 0u);
    EXPECT_EQ(engine.Audio().PlayingCount(), 1u) << "the source still plays, in game time";
}

TEST(AudioOutput, SteadyFramesRenderingToAFileAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    HeardScene scene(Tone(300.0, 1.f), {1.f, 0.f, 4.f});
    scene.source->SetLoop(true);
    scene.source->SetSpatial(true);
    scene.source->Play();
    // A run-up in which buffers may still grow. The 120 frames counted after it take 2 s, so the
    // one-second clip wraps twice within them.
    scene.Frames(30);
    const std::size_t before = testing::AllocationCount();
    scene.Frames(120);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
}

TEST(AudioOutput, AFileThatCannotBeMadeIsRefused) {
    Engine engine;
    // The first path fails for its missing folder, the second for its file type. Neither may leave
    // a half-made output behind.
    EXPECT_THROW(engine.Audio().OutputToFile("/nonexistent-folder/mix.wav"), SoundFileError);
    EXPECT_THROW(engine.Audio().OutputToFile(testing::AudioTestFolder() / "mix.mp3"), SoundFileError);
    EXPECT_FALSE(engine.Audio().IsRendering());
}

// An output device whose behaviour a test scripts: whether it opens, when it is lost, how fast it plays.
class ScriptedDevice final : public IAudioOutputDevice {
public:
    // Kept apart from the device, which is handed over in a unique_ptr, so that the test can still
    // steer and read it afterwards.
    struct Script {
        int FailOpens = 0;  // the first opens that fail
        int Opens = 0;
        bool Lost = false;
        bool Full = false;  // drops everything queued
        // Queued and Taken count stereo frames, not samples. Close clears Queued, while Taken runs
        // on across reopening.
        std::size_t Queued = 0;
        std::uint64_t Taken = 0;
    };
    explicit ScriptedDevice(Script& script) : _script(script) {}

    // Failed attempts count too: with FailOpens at 3, the fourth call is the first to succeed.
    // Success clears Lost, so a reopened device does not look lost at once.
    bool Open(int, int bufferFrames, std::string& reason) override {
        ++_script.Opens;
        if (_script.Opens <= _script.FailOpens) {
            reason = "no such device";
            return false;
        }
        _open = true;
        _script.Lost = false;
        _buffer = bufferFrames;
        return true;
    }
    // Frames still queued are dropped and never count as taken.
    void Close() override {
        _open = false;
        _script.Queued = 0;
    }
    [[nodiscard]] bool IsOpen() const override { return _open; }
    [[nodiscard]] bool IsLost() const override { return _script.Lost; }
    [[nodiscard]] std::size_t QueuedFrames() const override { return _script.Queued; }
    // Two samples, left and right, make one frame. With Full set Queued does not grow, so the
    // engine keeps seeing a device that wants more.
    void Queue(std::span<const float> stereo) override {
        if (!_script.Full) _script.Queued += stereo.size() / 2;
    }
    [[nodiscard]] int BufferFrames() const override { return _buffer; }
    [[nodiscard]] std::uint64_t TakenFrames() const override { return _script.Taken; }

    // The device plays `frames` of what is queued.
    static void Play(Script& script, std::size_t frames) {
        // Takes no more than is queued, so a device that runs dry shows as a Taken that falls
        // behind.
        const std::size_t taken = std::min(frames, script.Queued);
        script.Queued -= taken;
        script.Taken += taken;
    }

private:
    Script& _script;
    bool _open = false;
    int _buffer = 0;
};

struct DeviceFixture : ::testing::Test {
    Engine engine;
    MemoryLogSink log;
    ScriptedDevice::Script device;

    DeviceFixture() { engine.Log().AddSink(log); }
    // Members are destroyed in reverse order, log before engine, so the sink has to be taken out
    // here or the engine would hold one that is gone.
    ~DeviceFixture() override { engine.Log().RemoveSink(log); }

    // Frames of real time in which the device plays what a frame lasts.
    void RealFrames(int count) {
        for (int i = 0; i < count; ++i) {
            // The device plays first, so it lives on what earlier frames queued.
            ScriptedDevice::Play(device, AudioSystem::Frequency / 60);
            engine.Frame(1.f / 60.f);
        }
    }
    [[nodiscard]] int Warnings() const {
        int count = 0;
        for (const LogLine& line : log.Lines) count += line.Level == LogLevel::Warning;
        return count;
    }
};

TEST_F(DeviceFixture, TheMixStaysAFrameAndABufferAheadOfTheDeviceAndNoMore) {
    engine.Audio().OutputToDevice(std::make_unique<ScriptedDevice>(device), 256);
    // Written out instead of using RealFrames, because the checks belong between the device's turn
    // and the engine's, when the queue is at its lowest. Before frame 0 nothing has been rendered,
    // so only there may it be empty.
    for (int i = 0; i < 120; ++i) {
        ScriptedDevice::Play(device, AudioSystem::Frequency / 60);
        // What a sound started in this frame waits behind, with the device's own buffer.
        const std::size_t waits = device.Queued + 256;
        EXPECT_GE(device.Queued, i == 0 ? 0u : 256u) << "frame " << i << ": the device never runs dry";
        EXPECT_LE(waits, static_cast<std::size_t>(0.03 * AudioSystem::Frequency))
            << "frame " << i << ": a sound started now is heard within 30 ms";
        engine.Frame(1.f / 60.f);
    }
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(DeviceFixture, ADeviceThatTakesNothingCannotHoldTheFrame) {
    device.Full = true;
    engine.Audio().OutputToDevice(std::make_unique<ScriptedDevice>(device), 256);
    RealFrames(10);
    // Filling until the queue is long enough would never end here, as the queue stays empty. The
    // work of a frame must be bounded: one frame of sound, the device's buffer and two blocks.
    const std::uint64_t perFrame = engine.Audio().RenderedFrames() / 10;
    EXPECT_LE(perFrame, static_cast<std::uint64_t>(AudioSystem::Frequency / 60 + 256 + 2 * AudioSystem::BlockFrames));
}

TEST_F(DeviceFixture, ADeviceThatCannotOpenIsToldOnceAndTriedAgainQuietly) {
    // OutputToDevice makes the first failing attempt, the retries at 2 s and 4 s the other two,
    // and the one at 6 s succeeds.
    device.FailOpens = 3;
    engine.Audio().OutputToDevice(std::make_unique<ScriptedDevice>(device), 256);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Sound output: the output device cannot open (no such device); "
                                                     "the game goes on silent"}));
    RealFrames(60 * 5);  // tried at 2 s and 4 s, in vain
    EXPECT_EQ(device.Opens, 3);
    EXPECT_EQ(Warnings(), 1) << "said once";
    // RealFrames lets the device play all along, so 0 means that nothing was queued while it was
    // closed.
    EXPECT_EQ(device.Taken, 0u);
    RealFrames(60 * 2);
    EXPECT_EQ(device.Opens, 4);
    EXPECT_TRUE(log.Contains("Sound output: the output device opened"));
    EXPECT_GT(device.Taken, 0u) << "the game is heard from then on";
}

TEST_F(DeviceFixture, ADeviceThatGoesAwayIsToldAndTheDefaultOneIsPickedUpAgain) {
    engine.Audio().OutputToDevice(std::make_unique<ScriptedDevice>(device), 256);
    RealFrames(30);
    device.Lost = true;
    // A single frame must be enough to notice the loss, log it and stop rendering.
    RealFrames(1);
    EXPECT_TRUE(
        log.Contains("Sound output: the output device went away; the game goes on silent until one comes back"));
    EXPECT_FALSE(engine.Audio().IsRendering());
    // Two frames more than 2 s, so that rounding in the summed frame times cannot put the retry
    // just out of reach.
    RealFrames(60 * 2 + 2);
    EXPECT_EQ(device.Opens, 2) << "reopened after 2 s";
    EXPECT_TRUE(engine.Audio().IsRendering());
    // The loss is the only warning; the reopening adds none.
    EXPECT_EQ(Warnings(), 1);
}

}  // namespace
}  // namespace hush::engine

/*
 * Exercises the Microphone's recordings from start to end with two backends: the synthetic one,
 * whose every sample can be predicted, and a scripted one that can lose its device or refuse to
 * open it. Tests install a backend, call Start for a clip, advance game time and then compare the
 * device's position with what the clip holds. Position and recorded count are different things:
 * the position wraps with a looping clip and reads 0 once recording has stopped, while the count
 * belongs to the clip and stays. Problems show up either as one warning in the captured log or as
 * a MicrophoneError.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/SynthMicrophone.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::ClipSamples;
using testing::MeanAbsoluteBefore;

constexpr std::string_view Synth = SynthMicrophoneBackend::DeviceName;

// Catches the engine's log lines in memory, so that tests can demand a certain warning or none.
struct MicrophoneFixture : ::testing::Test {
    Engine engine;
    MemoryLogSink log;
    Microphone& microphone = engine.GetMicrophone();

    MicrophoneFixture() { engine.Log().AddSink(log); }
    // Members are destroyed in reverse order, so `log` goes before `engine`. The sink has to come
    // off here, or the engine could still write to it while shutting down.
    ~MicrophoneFixture() override { engine.Log().RemoveSink(log); }

    // Replacing the backend also ends running recordings and begins the script again at time 0.
    void UseSynth(std::string_view script) {
        microphone.SetBackend(std::make_unique<SynthMicrophoneBackend>(ParseSynthScript(script)));
    }
    void Steps(int count, float seconds = 0.02f) {
        for (int i = 0; i < count; ++i) microphone.Advance(seconds);
    }
};

TEST_F(MicrophoneFixture, TheSyntheticSignalAlternatesItsAmplitudeAtTheRateOfGameTime) {
    UseSynth("0.5@0");
    ASSERT_EQ(microphone.Devices(), std::vector<std::string>{std::string(Synth)});
    const auto clip = microphone.Start(Synth, /*loop=*/true, 5, 44100);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(microphone.IsRecording(Synth));
    EXPECT_EQ(microphone.GetPosition(Synth), 0) << "nothing arrives before the first step";

    Steps(1);
    // 0.02 s at 44100 Hz is 882 samples.
    EXPECT_EQ(microphone.GetPosition(Synth), 882);
    Steps(49);
    EXPECT_EQ(microphone.GetPosition(Synth), 44100) << "one second of steps is exactly one second of samples";
    const int position = microphone.GetPosition(Synth);
    std::array<float, 6> newest{};
    // The window begins at sample 44094, an even one, so its first value is positive.
    clip->GetData(newest, position - 6);
    EXPECT_EQ(newest, (std::array<float, 6>{0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f}));
    // The signs alternate, so a plain mean would be 0; the loudness needs absolute values.
    EXPECT_FLOAT_EQ(MeanAbsoluteBefore(*clip, position, 64), 0.5f);
}

// ExpectedPosition is the number of samples recorded, modulo the five seconds the clip holds.
struct PacingCase {
    int Frequency;
    float Seconds;
    int ExpectedPosition;
};

TEST_F(MicrophoneFixture, PositionsCountExactlyTheSamplesOfTheStepsAndWrapWithTheLoop) {
    const PacingCase cases[] = {
        {44100, 1.f, 44100},    {44100, 4.98f, 219618}, {44100, 5.f, 0},  // the whole 5 s loop: back at the start
        {44100, 7.f, 88200},                                              // 308,700 samples in a 220,500-sample loop
        {16000, 12.34f, 37440},                                           // 197,440 samples, wrapped twice round 80,000
        {48000, 0.5f, 24000},
    };
    for (const PacingCase& pacing : cases) {
        SCOPED_TRACE(::testing::Message() << pacing.Frequency << " Hz after " << pacing.Seconds << " s");
        UseSynth("0.25@0");
        const auto clip = microphone.Start("", /*loop=*/true, 5, pacing.Frequency);
        ASSERT_TRUE(clip);
        // 0.02f is not exactly 0.02, so the quotient can fall just short of a whole number; adding
        // a half keeps 4.98 s at 249 steps.
        Steps(static_cast<int>(pacing.Seconds / 0.02f + 0.5f));
        EXPECT_EQ(microphone.GetPosition(""), pacing.ExpectedPosition);
        // The count does not wrap: after 7 s it is 308,700 while the position reads 88,200.
        EXPECT_EQ(clip->RecordedCount(), static_cast<std::uint64_t>(pacing.Seconds * pacing.Frequency + 0.5f));
        // After exactly 5 s the position is 0, the same as for a device that does not record, so
        // this check tells the two apart.
        EXPECT_TRUE(microphone.IsRecording(""));
    }
}

TEST_F(MicrophoneFixture, AOneShotRecordingEndsWhenItsClipIsFull) {
    UseSynth("0.5@0");
    // The clip holds 1000 samples and a step brings 20, so 49 steps leave it 20 short.
    const auto clip = microphone.Start(Synth, /*loop=*/false, 1, 1000);
    ASSERT_TRUE(clip);
    Steps(49);
    EXPECT_TRUE(microphone.IsRecording(Synth));
    EXPECT_EQ(microphone.GetPosition(Synth), 980);
    // The first of these steps fills the clip and ends the recording; the other nine must add
    // nothing.
    Steps(10);
    EXPECT_FALSE(microphone.IsRecording(Synth));
    EXPECT_EQ(microphone.GetPosition(Synth), 0) << "a device that does not record has no position";
    EXPECT_TRUE(clip->IsFull());
    EXPECT_EQ(clip->RecordedCount(), 1000u) << "nothing past the end of a one-shot clip";
    std::array<float, 2> last{};
    // Samples 998 and 999, an even and an odd one, hence plus and then minus.
    clip->GetData(last, 998);
    EXPECT_EQ(last, (std::array<float, 2>{0.5f, -0.5f}));
    EXPECT_TRUE(log.Lines.empty()) << "a full clip is a normal end";
}

TEST_F(MicrophoneFixture, TheScriptFollowsGameTimeFromTheBackendsStartWhetherOrNotItRecords) {
    UseSynth("0.2@1,0.8@2");
    // The script's clock runs on during these steps, so clip sample i lies at 0.5 + i / 1000
    // seconds of the script. The change at 1 s therefore lands on sample 500 and the one at 2 s on
    // sample 1500.
    Steps(25);  // 0.5 s without a recording
    const auto clip = microphone.Start(Synth, /*loop=*/true, 5, 1000);
    ASSERT_TRUE(clip);
    Steps(100);  // 0.5 s … 2.5 s of the script
    const std::vector<float> samples = ClipSamples(*clip);
    EXPECT_EQ(samples[0], 0.f) << "silence before the first segment";
    EXPECT_EQ(samples[499], 0.f) << "the sample at 0.999 s";
    EXPECT_EQ(samples[500], 0.2f) << "the sample at 1 s: the segment starts with it, on an even sample";
    EXPECT_EQ(samples[501], -0.2f);
    EXPECT_EQ(samples[1499], -0.2f);
    EXPECT_EQ(samples[1500], 0.8f) << "the sample at 2 s";
    EXPECT_EQ(microphone.GetPosition(Synth), 2000);
}

// Changes that fall on odd samples inside a step, and steps that start on odd samples (1001 Hz), keep the
// alternation of every sample: +amplitude on even samples, -amplitude on odd ones.
TEST_F(MicrophoneFixture, EverySampleFollowsTheScriptWhereverChangesAndStepsFall) {
    // At 1001 Hz a step is 20.02 samples, so the fraction has to be carried from step to step. The
    // change at 0.0128 s falls on sample 13 at both 1000 and 1001 Hz, and on 565 at 44100 Hz.
    for (const int frequency : {1000, 1001, 44100}) {
        SCOPED_TRACE(::testing::Message() << frequency << " Hz");
        UseSynth("0.2@0,0.7@0.0128,0.3@0.5");
        const auto clip = microphone.Start(Synth, /*loop=*/true, 5, frequency);
        ASSERT_TRUE(clip);
        Steps(40);
        const std::vector<float> samples = ClipSamples(*clip);
        const auto count = static_cast<std::size_t>(clip->RecordedCount());
        // The cast drops the part sample still owed: 0.8 s at 1001 Hz is 800.8, of which 800 have
        // been delivered.
        ASSERT_EQ(count, static_cast<std::size_t>(0.8 * frequency)) << "whole samples of the steps";
        // The first sample at or after each change's time.
        const auto firstAt = [&](double seconds) {
            // Without the small subtraction, a product that rounding leaves a hair above a whole
            // number would be pushed to the next sample. 12.8 still becomes 13.
            return static_cast<std::size_t>(std::ceil(seconds * frequency - 1e-9));
        };
        int wrong = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // The latest change is tested first, since a late sample also satisfies the earlier
            // ones.
            const float amplitude = i >= firstAt(0.5) ? 0.3f : i >= firstAt(0.0128) ? 0.7f : 0.2f;
            // `wrong` counts each mismatch, but only the first five are reported one by one, so a
            // broken signal does not flood the output.
            if (samples[i] != (i % 2 == 0 ? amplitude : -amplitude) && wrong++ < 5) ADD_FAILURE() << "sample " << i;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(MicrophoneFixture, StartingADeviceThatRecordsStartsItAgainWithANewClip) {
    UseSynth("0.5@0");
    const auto first = microphone.Start(Synth, /*loop=*/true, 5, 44100);
    Steps(25);
    ASSERT_EQ(microphone.GetPosition(Synth), 22050);
    // The test still holds `first`, so the two clips exist side by side and comparing their
    // pointers is meaningful.
    const auto second = microphone.Start(Synth, /*loop=*/true, 5, 44100);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(microphone.GetPosition(Synth), 0) << "the new recording starts at sample 0";
    Steps(1);
    EXPECT_EQ(microphone.GetPosition(Synth), 882);
    EXPECT_EQ(first->RecordedCount(), 22050u) << "the old clip is no longer recorded into";
    EXPECT_EQ(second->RecordedCount(), 882u);
}

TEST_F(MicrophoneFixture, EndStopsTheRecordingAndTheClipKeepsItsSamples) {
    UseSynth("0.5@0");
    const auto clip = microphone.Start("", /*loop=*/true, 5, 44100);
    Steps(10);
    microphone.End("");
    // Started and ended under the empty name but queried by its full name: both mean the same
    // device here.
    EXPECT_FALSE(microphone.IsRecording(Synth));
    EXPECT_EQ(microphone.GetPosition(Synth), 0);
    Steps(10);
    // Ten steps of 882 samples; the ten steps after End add nothing.
    EXPECT_EQ(clip->RecordedCount(), 8820u);
    EXPECT_EQ(clip->WritePosition(), 8820);
    EXPECT_FLOAT_EQ(MeanAbsoluteBefore(*clip, 8820, 64), 0.5f);
    microphone.End(Synth);  // ending again does nothing
    EXPECT_FALSE(microphone.IsRecording(""));
}

struct RefusedStart {
    const char* Why;
    std::string Device;
    int LengthSeconds;
    int Frequency;
    const char* Warning;
};

// Bad arguments give a null clip and one warning, not an exception. The numbers sit just outside
// the limits: 0 and 3601 seconds, 0 and 192001 Hz.
TEST_F(MicrophoneFixture, StartsOnUnknownDevicesOrWithBadParametersReturnNoClipWithAWarning) {
    UseSynth("0.5@0");
    const RefusedStart cases[] = {
        {"unknown device", "Headset", 5, 44100, "Microphone: cannot record, there is no recording device 'Headset'"},
        {"no length", std::string(Synth), 0, 44100,
         "Microphone: cannot record 0 s, the length must be 1 to 3600 seconds"},
        {"too long", std::string(Synth), 3601, 44100,
         "Microphone: cannot record 3601 s, the length must be 1 to 3600 seconds"},
        {"no frequency", std::string(Synth), 5, 0,
         "Microphone: cannot record at 0 Hz, the frequency must be 1 to 192000 Hz"},
        {"too high", std::string(Synth), 5, 192001,
         "Microphone: cannot record at 192001 Hz, the frequency must be 1 to 192000 Hz"},
    };
    for (const RefusedStart& start : cases) {
        SCOPED_TRACE(start.Why);
        // Cleared for each case so that the count of one below belongs to this case alone.
        log.Lines.clear();
        EXPECT_EQ(microphone.Start(start.Device, true, start.LengthSeconds, start.Frequency), nullptr);
        EXPECT_FALSE(microphone.IsRecording(Synth));
        ASSERT_EQ(log.Lines.size(), 1u);
        EXPECT_EQ(log.Lines[0], (LogLine{LogLevel::Warning, start.Warning}));
    }
}

TEST_F(MicrophoneFixture, WithoutAnyDeviceNothingRecords) {
    // A null backend stands for having no devices; querying, stepping and ending must all still
    // work and report nothing recorded.
    microphone.SetBackend(nullptr);
    EXPECT_TRUE(microphone.Devices().empty());
    EXPECT_EQ(microphone.Start("", true, 5, 44100), nullptr);
    EXPECT_TRUE(log.Contains("Microphone: cannot record, there is no recording device"));
    EXPECT_FALSE(microphone.IsRecording(""));
    EXPECT_EQ(microphone.GetPosition(""), 0);
    Steps(5);
    microphone.End("");
    EXPECT_EQ(microphone.GetPosition(""), 0);
}

TEST_F(MicrophoneFixture, TheEngineDeliversAStepsSamplesBeforeThePhysicsStepHooksRun) {
    // Notes the position at each physics step. If samples were delivered after the hooks, the
    // first entry would be 0 instead of 882.
    struct PositionProbe : Component {
        std::vector<int> Positions;
        void FixedUpdate() override { Positions.push_back(GetEngine().GetMicrophone().GetPosition("")); }
    };
    PositionProbe* probe = nullptr;
    // The scene owns the component; `probe` only points at it, so the scene must stay loaded until
    // the final check.
    testing::LoadCodeScene(engine, "Probe",
                           [&](Scene& scene) { probe = &scene.CreateObject("Probe").AddComponent<PositionProbe>(); });
    UseSynth("0.5@0");
    ASSERT_TRUE(microphone.Start("", true, 5, 44100));
    engine.Frame(0.02f);
    engine.Frame(0.01f);   // no step
    // 0.01 s was left from the frame before, so 0.055 s are due: two steps of 0.02 s.
    engine.Frame(0.045f);  // two steps, 0.015 s left over
    EXPECT_EQ(probe->Positions, (std::vector<int>{882, 1764, 2646}));
}

// Records into every clip at a fixed value; a device can be made to vanish or to refuse to open.
class ScriptedBackend final : public IMicrophoneBackend {
public:
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    // Ignores the frequency. 'Mic A' delivers 0.5 and the other device 0.25, so a clip shows which
    // device filled it.
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int) override {
        if (RefuseOpen) throw MicrophoneError("the recording device '" + std::string(device) + "' is busy");
        return std::make_unique<Stream>(*this, device == "Mic A" ? 0.5f : 0.25f);
    }

    // Both flags are flipped by tests after the backend has been handed to the microphone.
    // RefuseOpen acts on the next Open, Vanish on streams that are already open.
    bool RefuseOpen = false;
    bool Vanish = false;

private:
    struct Stream final : ICaptureStream {
        Stream(ScriptedBackend& backend, float value) : Backend(backend), Value(value) {}
        // Ignores the elapsed time and writes 100 samples a call, so positions simply count steps.
        // Returning false reports that the device is gone.
        bool Pull(float, CaptureWriter& writer) override {
            if (Backend.Vanish) return false;
            const std::array<float, 100> samples = [this] {
                std::array<float, 100> filled{};
                filled.fill(Value);
                return filled;
            }();
            writer.Write(samples);
            return true;
        }
        // A reference, not a copy of the flags, so that a change reaches an open stream; the
        // backend must outlive its streams.
        ScriptedBackend& Backend;
        float Value;
    };

    std::vector<std::string> _devices{"Mic A", "Mic B"};
};

TEST_F(MicrophoneFixture, ADeviceThatGoesAwayEndsItsRecordingWithAWarningAndReadsAsSilence) {
    auto owned = std::make_unique<ScriptedBackend>();
    // Taken before the move. Moving the unique_ptr does not move the object, so the reference
    // stays good while the microphone keeps the backend.
    ScriptedBackend& backend = *owned;
    microphone.SetBackend(std::move(owned));
    const auto clip = microphone.Start("", true, 1, 1000);
    Steps(3);
    ASSERT_EQ(microphone.GetPosition("Mic A"), 300);
    backend.Vanish = true;
    Steps(1);
    EXPECT_FALSE(microphone.IsRecording("Mic A"));
    EXPECT_EQ(microphone.GetPosition("Mic A"), 0) << "the game's window then starts below 0: loudness 0";
    EXPECT_EQ(log.Lines, (std::vector<LogLine>{{LogLevel::Warning,
                                                "Microphone: the recording device 'Mic A' stopped (was it unplugged?); "
                                                "its recording has ended"}}));
    // The recording is already over, so further steps do not ask the lost device again and cannot
    // repeat the warning.
    Steps(5);
    EXPECT_EQ(log.Lines.size(), 1u) << "warned once";
    EXPECT_EQ(clip->RecordedCount(), 300u);
}

TEST_F(MicrophoneFixture, ADeviceThatRefusesToOpenRaisesAndLeavesNoRecording) {
    auto owned = std::make_unique<ScriptedBackend>();
    ScriptedBackend& backend = *owned;
    microphone.SetBackend(std::move(owned));
    ASSERT_TRUE(microphone.Start("Mic A", true, 1, 1000));
    // The first Start has succeeded by now, so the next one fails while a recording of the same
    // device is running.
    backend.RefuseOpen = true;
    try {
        (void)microphone.Start("Mic A", true, 1, 1000);
        FAIL() << "expected MicrophoneError";
    } catch (const MicrophoneError& error) {
        EXPECT_STREQ(error.what(), "the recording device 'Mic A' is busy");
    }
    EXPECT_FALSE(microphone.IsRecording("Mic A")) << "the old recording was stopped before the new one was tried";
    EXPECT_EQ(microphone.GetPosition("Mic A"), 0);
}

TEST_F(MicrophoneFixture, DevicesRecordIndependentlyAndTheEmptyNameIsTheFirst) {
    microphone.SetBackend(std::make_unique<ScriptedBackend>());
    const auto a = microphone.Start("", true, 1, 1000);
    const auto b = microphone.Start("Mic B", true, 1, 1000);
    // Two steps bring 200 samples to each clip, enough for the windows of 64 read below.
    Steps(2);
    EXPECT_TRUE(microphone.IsRecording("Mic A"));
    EXPECT_EQ(MeanAbsoluteBefore(*a, microphone.GetPosition(""), 64), 0.5f);
    EXPECT_EQ(MeanAbsoluteBefore(*b, microphone.GetPosition("Mic B"), 64), 0.25f);
    microphone.End("Mic B");
    EXPECT_TRUE(microphone.IsRecording(""));
    EXPECT_FALSE(microphone.IsRecording("Mic B"));
}

TEST_F(MicrophoneFixture, ANewBackendEndsEveryRecording) {
    UseSynth("0.5@0");
    const auto clip = microphone.Start("", true, 5, 44100);
    Steps(1);
    // The new backend lists a device of the same name, yet the old recording is not carried over
    // to it.
    UseSynth("0.1@0");
    EXPECT_FALSE(microphone.IsRecording(Synth));
    Steps(1);
    EXPECT_EQ(clip->RecordedCount(), 882u);
}

TEST_F(MicrophoneFixture, SteadyStepsWithTheLoudnessReadingAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    UseSynth("0.1@0,0.6@3");
    const auto clip = microphone.Start("", true, 5, 44100);
    // One frame runs before counting begins, so one-time allocations of a first step are not held
    // against the steady ones.
    engine.Frame(0.02f);
    std::array<float, 64> window{};
    float loudest = 0.f;
    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 500; ++i) {  // 10 s: the loop wraps and the signal changes
        engine.Frame(0.02f);
        const int position = microphone.GetPosition(microphone.Devices().front());
        // When the loop comes round, after exactly 5 s, the position is 0 and the window would
        // start before the clip; that reading is skipped.
        if (position < 64) continue;
        clip->GetData(window, position - 64);
        float sum = 0.f;
        for (const float sample : window) sum += sample < 0.f ? -sample : sample;
        loudest = std::max(loudest, sum / 64.f);
    }
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    // Shows that the loop really read the signal past 3 s, where it rises from 0.1 to 0.6, and not
    // just silence.
    EXPECT_FLOAT_EQ(loudest, 0.6f);
}

}  // namespace
}  // namespace hush::engine

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_input/EchoCanceler.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SynthMicrophone.h"
#include "platform/android/DesktopAndroid.h"
#include "tests/game/audio_input/InfoRig.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContent.h"
#include "tests/support/ScriptedAndroid.h"

namespace hush {
namespace {

using testing::GameContent;

TEST_F(GameContent, TheWindowEndsBeforeThePositionAndNeverWraps) {
    Start();
    engine::CaptureClip clip(MicrophoneLoudnessInfo::ClipSeconds * MicrophoneLoudnessInfo::SampleRate,
                             MicrophoneLoudnessInfo::SampleRate, true);
    std::vector<float> samples(200, 0.f);
    // The signs alternate so that a plain mean would be 0; reading 0.5 shows that magnitudes are
    // averaged.
    for (int i = 0; i < 64; ++i) samples[i] = (i % 2 == 0) ? 0.5f : -0.5f;  // the first window: ±0.5
    samples[64] = 1.f;                                                      // just after it
    engine::CaptureWriter(clip).Write(samples);

    const struct {
        int Position;
        float Expected;
    } cases[] = {{0, 0.f}, {63, 0.f}, {64, 0.5f}, {65, (63 * 0.5f + 1.f) / 64.f}, {200, 0.f}};
    // The window is the 64 samples before the position. At 0 and 63 it would begin below zero, so
    // the answer is 0 rather than samples from the clip's end. At 64 it covers 0 to 63, giving
    // 0.5. At 65 it covers 1 to 64 and takes in the 1.0: (31.5 + 1) / 64 = 0.5078125. At 200 it
    // covers 136 to 199, which are silent.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Position);
        EXPECT_FLOAT_EQ(Info().GetLoudnessFromAudioClip(each.Position, clip), each.Expected);
    }
}

TEST_F(GameContent, WithoutACaptureTheLoudnessIsZero) {
    Start();  // no recording device
    // Exactly one line is expected, so a start that logged the missing device twice would fail
    // here.
    EXPECT_EQ(Count("Microphone not found. Please check Editor permissions."), 1);
    EXPECT_FALSE(Info().IsCapturing());
    EXPECT_FLOAT_EQ(Info().GetLoudnessFromMicrophone(), 0.f);
}

TEST_F(GameContent, TheHandlerStartsTheCaptureAndASecondStartRestartsIt) {
    Start("synth:0.3@0");
    ASSERT_TRUE(Info().IsCapturing()) << "the permission is granted: the handler's start captured";
    EXPECT_TRUE(Info().IsMicrophoneActive());
    Frames(5);
    const std::string device = engine.GetMicrophone().Devices().front();
    // A full window of 64 samples has to lie behind the position, or the reading below would be 0
    // whatever the source plays.
    EXPECT_GT(engine.GetMicrophone().GetPosition(device), 64);
    EXPECT_NEAR(Info().GetLoudnessFromMicrophone(), 0.3f, 1e-6f);

    // Restarting puts the position back to 0, so no full window lies behind it and the loudness
    // drops to 0 although the source still plays at 0.3.
    Info().MicrophoneToAudioClip();
    EXPECT_EQ(engine.GetMicrophone().GetPosition(device), 0) << "stopped and started again";
    EXPECT_FLOAT_EQ(Info().GetLoudnessFromMicrophone(), 0.f);
}

TEST_F(GameContent, TheReadingOfAStepMakesNoAllocation) {
    if (!engine::testing::IsCounting()) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    Start("synth:0.3@0");
    Frames(3);
    // Counted only after the start and three frames, so that set-up allocations stay out of the
    // comparison.
    const std::size_t before = engine::testing::AllocationCount();
    float sum = 0.f;
    for (int step = 0; step < 1000; ++step) sum += Info().GetLoudnessFromMicrophone();
    EXPECT_EQ(engine::testing::AllocationCount(), before);
    // 1000 readings of 0.3 add up to 300; the tolerance leaves room for the rounding that a long
    // float sum gathers. It also proves that the loop measured real readings and not an early
    // return of 0.
    EXPECT_NEAR(sum, 300.f, 1e-2f);
}

// A device that is listed but refuses to open, as a busy or broken microphone does.
class RefusingMicrophone final : public engine::IMicrophoneBackend {
public:
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<engine::ICaptureStream> Open(std::string_view, int) override {
        // Failure is reported by throwing, and this text must come back after the prefix in the
        // log line that the next test counts.
        throw engine::MicrophoneError("the device is busy");
    }

private:
    std::vector<std::string> _devices{"Busy microphone"};
};

TEST_F(GameContent, ADeviceThatFailsToOpenIsLoggedAndTheGameGoesOnSilent) {
    engine.Scenes().LoadSceneNow("Game");
    // The backend is replaced before a frame runs, so the scene's own start meets the refusal. One
    // log line after three frames also shows that the start is not retried on each frame.
    engine.GetMicrophone().SetBackend(std::make_unique<RefusingMicrophone>());
    analytics.Complete(platform::DependencyStatus::Available);
    Frames(3);
    EXPECT_EQ(Count("Microphone start failed: the device is busy"), 1);
    for (const auto& line : log.Lines) {
        // Searching backwards from index 0 can match only at index 0, which makes this a prefix
        // test.
        if (line.Text.rfind("Microphone start failed", 0) == 0) {
            EXPECT_EQ(line.Level, engine::LogLevel::Error);
        }
    }
    EXPECT_FALSE(Info().IsCapturing());
    EXPECT_FLOAT_EQ(Info().GetLoudnessFromMicrophone(), 0.f);
    Click("CompleteButton");
    Frames(3);
    EXPECT_FALSE(TheGame().IsPause()) << "the game goes on without a microphone";
}

// A synthetic microphone whose list a test changes: another device plugged in ahead of it, or every one gone.
class ChangingList final : public engine::IMicrophoneBackend {
public:
    ChangingList() : _room(engine::ParseSynthScript("0.3@0")) {}
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<engine::ICaptureStream> Open(std::string_view device, int frequency) override {
        // Only the synthetic name reaches the room unchanged. Opening "Headset microphone" asks it
        // for "none", so the two listed devices cannot be mistaken for one another.
        return _room.Open(device == "Synthetic microphone" ? device : "none", frequency);
    }
    // Has to be forwarded: the base class knows nothing of the wrapped room, whose sound would
    // otherwise not move on with the frames.
    void Advance(float seconds) override { _room.Advance(seconds); }
    // Public so that a test can edit it during a capture. Devices returns a reference to it, so an
    // edit shows at once.
    std::vector<std::string> _devices{"Synthetic microphone"};

private:
    engine::SynthMicrophoneBackend _room;
};

TEST_F(GameContent, TheReadingKeepsToTheDeviceItsCaptureOpened) {
    engine.Scenes().LoadSceneNow("Game");
    auto owned = std::make_unique<ChangingList>();
    // The reference is taken before ownership moves to the engine and is valid only while the
    // engine keeps this backend.
    ChangingList& backend = *owned;
    engine.GetMicrophone().SetBackend(std::move(owned));
    analytics.Complete(platform::DependencyStatus::Available);
    Frames(3);
    Info().MicrophoneToAudioClip();
    Frames(5);
    ASSERT_NEAR(Info().GetLoudnessFromMicrophone(), 0.3f, 1e-6f);
    // From here Devices().front() names the headset, which has no capture. A reading that looked
    // up the first device each time would lose the running one.
    backend._devices.insert(backend._devices.begin(), "Headset microphone");
    EXPECT_NEAR(Info().GetLoudnessFromMicrophone(), 0.3f, 1e-6f) << "a device listed first now changes nothing";
    Info().OnDestroy();
    EXPECT_FALSE(engine.GetMicrophone().IsRecording("Synthetic microphone")) << "the stop reaches the same device";
}

// The permission missing: the first try asks for it, every later one opens the app's settings page.
class MissingPermission : public GameContent {
protected:
    void SetUp() override {
        // Set before Start, so that the capture attempt made while starting already finds the
        // permission missing.
        platformInstaller->Android.Permission = platform::PermissionMode::Prompt;
        Start("synth:0.3@0");
    }
};

TEST_F(MissingPermission, TheFirstTryAsksAndTheSecondOpensTheSettingsPage) {
    EXPECT_FALSE(Info().CanUseMicrophone());
    EXPECT_FALSE(Info().IsCapturing());
    Info().TryStartMicrophone();
    Frames(1);
    EXPECT_TRUE(Shown("PermissionAllowButton"));
    EXPECT_FALSE(Shown("AppSettingsPage"));

    // The branch depends on whether the request was shown, not on how it was answered, so an
    // unanswered prompt still leads to the settings page.
    Info().TryStartMicrophone();
    Frames(1);
    EXPECT_TRUE(Shown("AppSettingsPage")) << "though the first request was never answered";
    EXPECT_FALSE(Info().IsCapturing());
}

TEST_F(MissingPermission, ThePermissionStepIsRememberedAcrossARestart) {
    Info().TryStartMicrophone();
    Frames(1);
    Click("PermissionDenyButton");
    Frames(1);
    // The restart builds a new info, so the memory of the request has to live outside it, in state
    // that outlasts the scene.
    TheGame().RestartGame(false);
    Frames(2);
    Info().TryStartMicrophone();
    Frames(1);
    EXPECT_TRUE(Shown("AppSettingsPage")) << "the new scene's info knows the request was shown once";
}

using testing::InfoRig;

TEST(MicrophoneLoudnessInfo, TryStartCapturesAsksOrOpensTheSettingsPage) {
    const struct {
        const char* Name;
        bool Granted;
        bool StepShownBefore;
        bool Captures;
        int Requests;
        int Opens;
    } cases[] = {
        {"granted", true, false, true, 0, 0},
        {"granted after the permission step", true, true, true, 0, 0},
        {"first try without the permission", false, false, false, 1, 0},
        {"later try without the permission", false, true, false, 0, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        InfoRig rig(each.Granted);
        rig.session.IsMicrophonePopupsShowing = each.StepShownBefore;

        rig.info.TryStartMicrophone();
        EXPECT_EQ(rig.info.IsCapturing(), each.Captures);
        EXPECT_EQ(rig.info.IsMicrophoneActive(), each.Captures);
        // The count becomes a list of that many copies of the permission name: 0 expects an empty
        // list, 1 a single request for recording.
        EXPECT_EQ(rig.permissions.Requests,
                  std::vector<std::string>(each.Requests, std::string(platform::RecordAudioPermission)));
        EXPECT_EQ(rig.settings.Opens, each.Opens);
        // True even in the first row, which began with false and asked for nothing: a try sets the
        // flag whichever branch it takes.
        EXPECT_TRUE(rig.session.IsMicrophonePopupsShowing);
        EXPECT_TRUE(rig.log.Lines.empty());
    }
}

TEST(MicrophoneLoudnessInfo, AGrantingAnswerStartsNothingUntilTheNextTry) {
    InfoRig rig(false);
    rig.info.TryStartMicrophone();
    rig.permissions.Answer(platform::RecordAudioPermission, true);
    EXPECT_FALSE(rig.info.IsCapturing());

    // The first try has already set the flag, yet no page opens, because a granted permission is
    // looked at before the flag.
    rig.info.TryStartMicrophone();
    EXPECT_TRUE(rig.info.IsCapturing());
    EXPECT_EQ(rig.settings.Opens, 0);
}

TEST(MicrophoneLoudnessInfo, ASettingsPageTheSystemCannotOpenIsLoggedAndTheGameGoesOn) {
    InfoRig rig(false);
    // With the flag set beforehand, both tries go to the settings page instead of asking for the
    // permission.
    rig.session.IsMicrophonePopupsShowing = true;
    rig.settings.Failure =
        "android.content.ActivityNotFoundException: No Activity found to handle Intent { "
        "act=android.settings.APPLICATION_DETAILS_SETTINGS dat=package:com.hush.game }";
    EXPECT_THROW(rig.info.OpenDeviceSettings(), platform::PlatformError) << "the operation itself lets it through";

    EXPECT_NO_THROW(rig.info.TryStartMicrophone());
    EXPECT_NO_THROW(rig.info.TryStartMicrophone());
    // The direct call and the two tries make three openings, counted although each one failed.
    // Only the tries catch the error and log it, hence two log lines.
    EXPECT_EQ(rig.settings.Opens, 3);
    EXPECT_EQ(rig.log.Texts(),
              std::vector<std::string>(2, "Opening the app's settings page failed: " + rig.settings.Failure));
    for (const auto& line : rig.log.Lines) EXPECT_EQ(line.Level, engine::LogLevel::Error);
    EXPECT_FALSE(rig.info.IsCapturing());
    EXPECT_TRUE(rig.permissions.Requests.empty()) << "the request was shown before: the page stays the way";
}

TEST(EchoCanceler, CallsThePluginWithTheSampleRateFirstAndAnswersItsLoudnessUnchanged) {
    testing::ScriptedEchoCancelerPlugin plugin;
    plugin.Loudness = 0.7f;
    EchoCanceler canceler(plugin);

    canceler.Start(44100, 1024);
    const float loudness = canceler.GetLoudness();
    canceler.Stop();
    // Both arguments are plain numbers, so swapping them would still compile; the recorded text is
    // what catches it.
    EXPECT_EQ(plugin.Calls, (std::vector<std::string>{"startRecording(44100, 1024)", "getLoudness()", "stopRecording()"}));
    // Compared exactly, as the value is meant to pass through with no arithmetic.
    EXPECT_EQ(loudness, 0.7f);
    EXPECT_EQ(&canceler.Plugin(), &plugin);
}

TEST_F(GameContent, TheDesktopsEchoCancelerIsSilent) {
    Start("synth:0.5@0");
    EchoCanceler& canceler = engine.AppContainer().Resolve<EchoCanceler>();
    EXPECT_EQ(&canceler.Plugin(), &platformInstaller->AndroidStandIns().EchoCanceler());
    canceler.Start(44100, 1024);
    Frames(3);
    EXPECT_FLOAT_EQ(canceler.GetLoudness(), 0.f) << "though the microphone is loud";
    canceler.Stop();
    // Read after the canceler was stopped, so its Stop must not have ended the microphone's own
    // capture.
    EXPECT_NEAR(Info().GetLoudnessFromMicrophone(), 0.5f, 1e-6f) << "the capture goes on untouched";
}

}  // namespace
}  // namespace hush

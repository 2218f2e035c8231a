#include <gtest/gtest.h>

#include <vector>

#include "engine/microphone/CaptureClip.h"
#include "audio_input/EchoCanceler.h"
#include "platform/android/DesktopAndroid.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

TEST_F(GameContent, TheWindowEndsBeforeThePositionAndNeverWraps) {
    Start();
    engine::CaptureClip clip(MicrophoneLoudnessInfo::ClipSeconds * MicrophoneLoudnessInfo::SampleRate,
                             MicrophoneLoudnessInfo::SampleRate, true);
    std::vector<float> samples(200, 0.f);
    for (int i = 0; i < 64; ++i) samples[i] = (i % 2 == 0) ? 0.5f : -0.5f;  // the first window: ±0.5
    samples[64] = 1.f;                                                      // just after it
    engine::CaptureWriter(clip).Write(samples);

    const struct {
        int Position;
        float Expected;
    } cases[] = {{0, 0.f}, {63, 0.f}, {64, 0.5f}, {65, (63 * 0.5f + 1.f) / 64.f}, {200, 0.f}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Position);
        EXPECT_FLOAT_EQ(Info().GetLoudnessFromAudioClip(each.Position, clip), each.Expected);
    }
}

TEST_F(GameContent, WithoutACaptureTheLoudnessIsZero) {
    Start();  // no recording device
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
    EXPECT_GT(engine.GetMicrophone().GetPosition(device), 64);
    EXPECT_NEAR(Info().GetLoudnessFromMicrophone(), 0.3f, 1e-6f);

    Info().MicrophoneToAudioClip();
    EXPECT_EQ(engine.GetMicrophone().GetPosition(device), 0) << "stopped and started again";
    EXPECT_FLOAT_EQ(Info().GetLoudnessFromMicrophone(), 0.f);
}

TEST_F(GameContent, TheReadingOfAStepMakesNoAllocation) {
    if (!engine::testing::IsCounting()) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    Start("synth:0.3@0");
    Frames(3);
    const std::size_t before = engine::testing::AllocationCount();
    float sum = 0.f;
    for (int step = 0; step < 1000; ++step) sum += Info().GetLoudnessFromMicrophone();
    EXPECT_EQ(engine::testing::AllocationCount(), before);
    EXPECT_NEAR(sum, 300.f, 1e-2f);
}

// A device that is listed but refuses to open, as a busy or broken microphone does.
class RefusingMicrophone final : public engine::IMicrophoneBackend {
public:
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<engine::ICaptureStream> Open(std::string_view, int) override {
        throw engine::MicrophoneError("the device is busy");
    }

private:
    std::vector<std::string> _devices{"Busy microphone"};
};

TEST_F(GameContent, ADeviceThatFailsToOpenIsLoggedAndTheGameGoesOnSilent) {
    engine.Scenes().LoadSceneNow("Game");
    engine.GetMicrophone().SetBackend(std::make_unique<RefusingMicrophone>());
    analytics.Complete(platform::DependencyStatus::Available);
    Frames(3);
    EXPECT_EQ(Count("Microphone start failed: the device is busy"), 1);
    for (const auto& line : log.Lines) {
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

// The permission missing: the first try asks for it, every later one opens the app's settings page.
class MissingPermission : public GameContent {
protected:
    void SetUp() override {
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

    Info().TryStartMicrophone();
    Frames(1);
    EXPECT_TRUE(Shown("AppSettingsPage")) << "though the first request was never answered";
    EXPECT_FALSE(Info().IsCapturing());
    EXPECT_EQ(platformInstaller->AndroidStandIns().JavaVm().LiveReferences(), 0u)
        << "every Android reference of the settings page was released";
}

TEST_F(MissingPermission, ThePermissionStepIsRememberedAcrossARestart) {
    Info().TryStartMicrophone();
    Frames(1);
    Click("PermissionDenyButton");
    Frames(1);
    TheGame().RestartGame(false);
    Frames(2);
    Info().TryStartMicrophone();
    Frames(1);
    EXPECT_TRUE(Shown("AppSettingsPage")) << "the new scene's info knows the request was shown once";
}

// A build whose answers the test chooses.
class Build final : public platform::IApplicationInfo {
public:
    explicit Build(bool android) : _android(android) {}
    [[nodiscard]] bool IsAndroid() const override { return _android; }
    [[nodiscard]] std::string_view PackageIdentifier() const override { return "com.hush.game"; }

private:
    bool _android;
};

TEST_F(GameContent, TheEchoCancelerActsOnlyOnAPhone) {
    Start();
    platform::DesktopAndroid& android = platformInstaller->AndroidStandIns();
    android.EchoCanceler().SetLoudness(0.7f);

    Build desktop(false);
    EchoCanceler offPhone(android.JavaVm(), desktop);
    offPhone.Start(44100, 1024);
    EXPECT_FALSE(android.EchoCanceler().IsRecording()) << "nothing reaches the plugin off a phone";
    EXPECT_FLOAT_EQ(offPhone.GetLoudness(), 0.f);

    Build phone(true);
    EchoCanceler onPhone(android.JavaVm(), phone);
    onPhone.Start(44100, 1024);
    EXPECT_TRUE(android.EchoCanceler().IsRecording());
    EXPECT_EQ(android.EchoCanceler().SampleRate(), 44100);
    EXPECT_EQ(android.EchoCanceler().BufferSize(), 1024);
    EXPECT_FLOAT_EQ(onPhone.GetLoudness(), 0.7f);
    onPhone.Stop();
    EXPECT_FALSE(android.EchoCanceler().IsRecording());
}

}  // namespace
}  // namespace hush

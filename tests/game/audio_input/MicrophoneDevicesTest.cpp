/*
 * Tests which recording device is used and what happens when it fails during play. The choice is
 * checked on a bare rig without a scene: a pick, the command line, the saved name, then the first
 * device. The scene tests inject faults into simulated devices and follow the loss through the
 * popup, the hold on the game's pause, the retries and the player's way back. The picker in the
 * settings window and the pause hold itself are covered last. A hold is kept apart from the
 * ordinary pause flag, and the game counts as paused while either is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/Pause.h"
#include "engine/Preferences.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/ui/Text.h"
#include "tests/game/audio_input/InfoRig.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using engine::MicrophoneFault;
using testing::GameContent;

// The permission granted, two devices listed.
struct DeviceRig : testing::InfoRig {
    // The order matters: the first name listed is the default device that the tests expect as the
    // fallback.
    DeviceRig() : InfoRig(true, {"Built-in microphone", "USB headset"}) {}
};

TEST(MicrophoneDeviceChoice, ThePlayersPickThenTheCommandLineThenTheSavedChoiceElseTheFirst) {
    const struct {
        const char* Name;
        const char* Picked;
        const char* CommandLine;
        const char* Saved;
        const char* Used;
        int Warnings;
    } cases[] = {
        {"a new install", "", "", "", "Built-in microphone", 0},
        {"the saved choice", "", "", "USB headset", "USB headset", 0},
        {"a saved choice that is gone", "", "", "Webcam", "Built-in microphone", 1},
        {"the command line over the saved choice", "", "USB headset", "Built-in microphone", "USB headset", 0},
        {"the player's pick over the command line", "Built-in microphone", "USB headset", "", "Built-in microphone", 0},
        {"a pick that is gone", "Webcam", "USB headset", "", "Built-in microphone", 1},
    };
    // In the last case the pick is gone while the command line names a connected device, yet the
    // first device is used: a missing choice falls back to the default and not to the next source.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        DeviceRig rig;
        rig.session.PickedDevice = each.Picked;
        rig.launch.MicrophoneDevice = each.CommandLine;
        // The key is written only for a case that has a saved choice, so a new install is tested
        // with no key stored at all.
        if (*each.Saved) rig.engine.Prefs().SetString(MicrophoneLoudnessInfo::MicrophoneDeviceKey, each.Saved);
        rig.info.MicrophoneToAudioClip();
        EXPECT_EQ(rig.info.DeviceInUse(), each.Used);
        EXPECT_TRUE(rig.engine.GetMicrophone().IsRecording(each.Used));
        // Starting a second time looks the device up again, which would double the warning if it
        // were not held to one a run.
        rig.info.MicrophoneToAudioClip();
        EXPECT_EQ(rig.Warnings(), each.Warnings) << "a device that is gone is warned about once a run";
        // Looks at whichever of the two devices should be idle.
        EXPECT_EQ(rig.engine.GetMicrophone().IsRecording(each.Used == std::string("USB headset") ? "Built-in microphone"
                                                                                                 : "USB headset"),
                  false)
            << "one capture at a time";
    }
    // A fresh rig, so that the last log line and the stored name come from this one start.
    DeviceRig rig;
    rig.engine.Prefs().SetString(MicrophoneLoudnessInfo::MicrophoneDeviceKey, "Webcam");
    rig.info.MicrophoneToAudioClip();
    ASSERT_FALSE(rig.log.Lines.empty());
    EXPECT_EQ(rig.log.Lines.back().Text,
              "Microphone: the chosen recording device 'Webcam' is not connected; recording "
              "from the default device 'Built-in microphone'");
    EXPECT_EQ(rig.engine.Prefs().GetString(MicrophoneLoudnessInfo::MicrophoneDeviceKey), "Webcam")
        << "kept, for the day it is plugged in again";
}

TEST(MicrophoneDeviceChoice, APickIsSavedAndMovesTheRunningCaptureAtOnce) {
    DeviceRig rig;
    rig.info.ChooseDevice("USB headset");
    EXPECT_FALSE(rig.info.IsCapturing()) << "nothing ran: the pick waits for the capture to start";
    rig.info.MicrophoneToAudioClip();
    EXPECT_EQ(rig.info.DeviceInUse(), "USB headset");
    rig.info.ChooseDevice("Built-in microphone");
    EXPECT_EQ(rig.info.DeviceInUse(), "Built-in microphone");
    // The move must stop the old capture as well as start the new one.
    EXPECT_FALSE(rig.engine.GetMicrophone().IsRecording("USB headset"));
    EXPECT_EQ(rig.engine.Prefs().GetString(MicrophoneLoudnessInfo::MicrophoneDeviceKey), "Built-in microphone");
}

// The game scene over two simulated devices, played: the window completed, the capture on the first device.
class LostMicrophone : public GameContent {
protected:
    // The signal of 0.1 makes 1 meter unit at the default sensitivity of 10, far from the limit of
    // 5, so no test here can lose the game by loudness.
    void SetUp() override {
        Start("synth:0.1@0", {"Headset", "Webcam"});
        Click("HeadphonesPopupOkButton");
        Click("CompleteButton");
        Frames(2);
        // A fatal failure in SetUp keeps the test body from running, so every test below starts
        // from a game in play on the first device.
        ASSERT_FALSE(TheGame().IsPause());
        ASSERT_EQ(Info().DeviceInUse(), "Headset");
    }
    // Faults can be injected because the backend is a simulated one; the pointer is used without a
    // check.
    engine::MicrophoneFaults& Faults() { return *engine.GetMicrophone().Backend().Faults(); }
    [[nodiscard]] std::string Text(const std::string& name) const {
        return Find(name)->GetComponent<engine::Text>()->GetText();
    }
    [[nodiscard]] Pause& ThePause() const { return engine.ActiveScene()->GetContainer().Resolve<Pause>(); }
};

TEST_F(LostMicrophone, AnUnpluggedDevicePausesTheGameBehindItsPopupInTheFrameItIsNoticed) {
    Faults().Inject(MicrophoneFault::Unplug, "Headset");
    Frames(1);
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_TRUE(Shown("MicrophoneLostPopup"));
    EXPECT_EQ(Text("MicrophoneLostMessage"), "The microphone was disconnected");
    EXPECT_FALSE(Shown("MicrophoneLostContinueButton"));
    EXPECT_EQ(Handler().LastRawLoudness(), 0.f) << "noticed before the frame's step, which read nothing";

    TheGame().UnPauseGame();
    EXPECT_TRUE(TheGame().IsPause()) << "nothing that unpauses lifts the hold";
    // Completing the settings window normally starts the game again, so it is tried here as a
    // second way round the hold.
    Click("SettingsButton");
    Frames(1);
    Click("CompleteButton");
    Frames(30);
    EXPECT_TRUE(TheGame().IsPause()) << "nor does the settings window's complete button";

    // The capture resumes by itself on the same device, but the hold stays until the player
    // presses continue.
    Faults().Inject(MicrophoneFault::Plug, "Headset");
    Frames(1);
    EXPECT_EQ(Text("MicrophoneLostMessage"), "The microphone is back");
    EXPECT_TRUE(Shown("MicrophoneLostContinueButton"));
    EXPECT_TRUE(TheGame().IsPause()) << "the player goes on when ready";
    EXPECT_EQ(Info().DeviceInUse(), "Headset");
    Click("MicrophoneLostContinueButton");
    Frames(2);
    EXPECT_FALSE(Shown("MicrophoneLostPopup"));
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_NEAR(Handler().LastRawLoudness(), 0.1f, 1e-6f);
}

TEST_F(LostMicrophone, AGamePausedForAnotherReasonStaysPausedWhenTheMicrophoneIsBack) {
    // Opening the settings window pauses the game by the ordinary flag; the unplugging then adds
    // the hold on top.
    Click("SettingsButton");
    Frames(1);
    Faults().Inject(MicrophoneFault::Unplug, "Headset");
    Frames(1);
    Faults().Inject(MicrophoneFault::Plug, "Headset");
    Frames(2);
    Click("MicrophoneLostContinueButton");
    Frames(1);
    // Continue has released the hold, so what still pauses the game is the flag set by the
    // settings window.
    EXPECT_FALSE(ThePause().IsHeld());
    EXPECT_TRUE(TheGame().IsPause()) << "the settings window is still open";
    Click("CompleteButton");
    Frames(1);
    EXPECT_FALSE(TheGame().IsPause());
}

// A stall shows only through silence: 50 frames of 0.02 s make one second without data, and the
// 51st notices it. A failing device reports itself and is noticed in the next frame.
TEST_F(LostMicrophone, AStalledOrFailingDeviceIsLostAndTriedAgainUntilItDelivers) {
    const struct {
        MicrophoneFault Fault;
        int FramesToLoss;
    } cases[] = {{MicrophoneFault::Stall, 51}, {MicrophoneFault::Fail, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.FramesToLoss);
        Faults().Inject(each.Fault, "Headset");
        // Stops one frame short of the loss, to pin the exact frame; for the failing device that
        // is no frame at all.
        Frames(each.FramesToLoss - 1);
        EXPECT_FALSE(TheGame().IsPause()) << "not yet";
        Frames(1);
        EXPECT_TRUE(TheGame().IsPause());
        EXPECT_TRUE(Shown("MicrophoneLostPopup"));
        if (each.Fault == MicrophoneFault::Stall) {
            // Four seconds, time for about two tries, none of which may bring the continue button
            // while the device is stuck.
            Frames(200);
            EXPECT_FALSE(Shown("MicrophoneLostContinueButton")) << "tried every 2 s, still stuck";
            Faults().Inject(MicrophoneFault::Resume, "Headset");
        }
        // One whole retry interval and a frame more, so a try falls within it wherever the timer
        // stood.
        Frames(static_cast<int>(MicrophoneLoudnessInfo::RetrySeconds / 0.02f) + 1);
        EXPECT_TRUE(Shown("MicrophoneLostContinueButton")) << "the next try delivers";
        Click("MicrophoneLostContinueButton");
        Frames(1);
        // The next case needs a running game, so going on after a failure here would only mislead.
        ASSERT_FALSE(TheGame().IsPause());
    }
    int stallWarnings = 0;
    // Each match adds 1, as true converts to 1 in the sum.
    for (const auto& line : log.Lines) stallWarnings += line.Text.find("delivered nothing") != std::string::npos;
    EXPECT_EQ(stallWarnings, 1) << "a device tried again and again while stuck is warned about once";
}

// The unplugged headset leaves the list, so the webcam moves up to row 0 and the second row
// disappears.
TEST_F(LostMicrophone, PickingAnotherDeviceInThePopupBringsTheCaptureBack) {
    Faults().Inject(MicrophoneFault::Unplug, "Headset");
    Frames(1);
    EXPECT_EQ(Text("LostMicrophoneDevice0Label"), "Webcam") << "the list follows the devices";
    EXPECT_FALSE(Shown("LostMicrophoneDevice1"));
    Click("LostMicrophoneDevice0");
    Frames(2);
    EXPECT_EQ(Info().DeviceInUse(), "Webcam");
    EXPECT_EQ(Text("LostMicrophoneDevice0Label"), "Webcam (in use)");
    EXPECT_EQ(engine.Prefs().GetString(MicrophoneLoudnessInfo::MicrophoneDeviceKey), "Webcam");
    Click("MicrophoneLostContinueButton");
    Frames(1);
    EXPECT_FALSE(TheGame().IsPause());
    // The pick was saved, so the webcam is now the chosen device and the return of the old one
    // must not move the capture.
    Faults().Inject(MicrophoneFault::Plug, "Headset");
    Frames(1);
    EXPECT_EQ(Info().DeviceInUse(), "Webcam") << "the headset coming back moves nothing: the player chose";
}

TEST_F(LostMicrophone, TheSettingsWindowsPickerMarksTheDeviceInUseAndPagesThroughMany) {
    Click("SettingsButton");
    Frames(1);
    EXPECT_EQ(Text("MicrophoneDevice0Label"), "Headset (in use)");
    EXPECT_EQ(Text("MicrophoneDevice1Label"), "Webcam");
    EXPECT_FALSE(Shown("MicrophoneDevice2"));
    EXPECT_FALSE(Shown("MicrophoneDevicesMore"));
    // Makes six devices with four rows to a page: Headset, Webcam, USB 1 and USB 2 on the first,
    // USB 3 and USB 4 on the second.
    for (const char* device : {"USB 1", "USB 2", "USB 3", "USB 4"}) Faults().Inject(MicrophoneFault::Plug, device);
    Frames(1);
    EXPECT_EQ(Text("MicrophoneDevice3Label"), "USB 2");
    EXPECT_TRUE(Shown("MicrophoneDevicesMore"));
    Click("MicrophoneDevicesMore");
    Frames(1);
    EXPECT_EQ(Text("MicrophoneDevice0Label"), "USB 3");
    EXPECT_EQ(Text("MicrophoneDevice1Label"), "USB 4");
    EXPECT_FALSE(Shown("MicrophoneDevice2"));
    // Row 1 of the second page is the sixth device; a picker that forgot the page would choose the
    // webcam instead.
    Click("MicrophoneDevice1");
    Frames(1);
    EXPECT_EQ(Info().DeviceInUse(), "USB 4");
    EXPECT_EQ(Text("MicrophoneDevice1Label"), "USB 4 (in use)");
    // On the last page the button wraps round to the first.
    Click("MicrophoneDevicesMore");
    Frames(1);
    EXPECT_EQ(Text("MicrophoneDevice0Label"), "Headset") << "back to the first page, the mark moved";
}

TEST(PauseHold, HoldsWhateverUnpausesAndLeavesTheFlagAsItWas) {
    engine::DebugLog log;
    engine::MemoryLogSink lines;
    log.AddSink(lines);
    Pause pause(log);
    // Holds do not add up: the second call changes nothing and logs nothing, and a single release
    // below ends the hold.
    pause.Hold();
    pause.Hold();
    // Clears the flag but not the hold, so the game still counts as paused.
    pause.UnPauseGame();
    EXPECT_TRUE(pause.IsPause());
    pause.PauseGame();
    pause.Release();
    EXPECT_TRUE(pause.IsPause()) << "paused for another reason meanwhile";
    pause.UnPauseGame();
    EXPECT_FALSE(pause.IsPause());
    // Six calls leave five lines, because the repeated hold is silent; unpausing under a hold is
    // still logged.
    EXPECT_EQ(lines.Texts(),
              (std::vector<std::string>{"HoldPause", "UnPauseGame", "PauseGame", "ReleasePause", "UnPauseGame"}));
    log.RemoveSink(lines);
}

}  // namespace
}  // namespace hush

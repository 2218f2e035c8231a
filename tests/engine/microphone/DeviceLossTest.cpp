/*
 * Takes recording devices away, stalls them and makes them fail, and checks what Microphone does
 * about it: the recording ends, RecordingLost and, where the list changed, DevicesChanged are
 * raised, and a warning is logged. Faults are injected into a simulated backend and show their
 * effect when a frame or a call of Advance next runs the microphone. The fixture writes both
 * events into one list, so their order is tested as well. A small backend written here stands for
 * hardware that keeps its own time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SimulatedDevices.h"

namespace hush::engine {
namespace {

// Two simulated devices in one room of a steady ±0.25, and what the microphone said about them.
struct DeviceLoss : ::testing::Test {
    // The order of the members matters. The microphone reference needs the engine, and the two
    // subscriptions use the microphone and write to said, so they are built after both and
    // destroyed before them.
    Engine engine;
    MemoryLogSink log;
    Microphone& microphone = engine.GetMicrophone();
    std::vector<std::string> said;
    // The handler asks whether the device is still recording while the event is being raised. No
    // expected text contains "(recording)", which is how the tests insist that a recording has
    // ended before its loss is announced.
    Subscription lost = microphone.RecordingLost.Subscribe([this](std::string_view device, RecordingLoss reason) {
        const char* why = reason == RecordingLoss::Removed   ? "removed"
                          : reason == RecordingLoss::Stalled ? "stalled"
                                                             : "failed";
        said.push_back("lost " + std::string(device) + " " + why +
                       (microphone.IsRecording(device) ? " (recording)" : ""));
    });
    Subscription changed = microphone.DevicesChanged.Subscribe([this] {
        // The list is read inside the handler, so the text shows what a subscriber would get at
        // that moment. Nothing after "devices " means that no device is left.
        std::string list;
        for (const std::string& device : microphone.Devices()) list += (list.empty() ? "" : ",") + device;
        said.push_back("devices " + list);
    });

    DeviceLoss() {
        engine.Log().AddSink(log);
        // The tests compare said without clearing it first, so setting a backend must not raise
        // either event.
        microphone.SetBackend(MakeMicrophoneBackend("synth:0.25@0", engine.Log(), {"Headset", "Webcam"}));
    }
    // The log is declared after the engine and so is destroyed before it; without this the engine
    // would be left holding a sink that is gone.
    ~DeviceLoss() override { engine.Log().RemoveSink(log); }

    // The pointer is not checked, so this may be called only while the simulated backend from the
    // constructor is in place.
    MicrophoneFaults& Faults() { return *microphone.Backend().Faults(); }
    void Frames(int count) {
        // A frame of 0.02 s is worth 44100 * 0.02 = 882 samples to a recording at 44100 Hz, the
        // unit of the counts below.
        for (int i = 0; i < count; ++i) engine.Frame(0.02f);
    }
    [[nodiscard]] std::vector<std::string> Warnings() const {
        std::vector<std::string> lines;
        for (const LogLine& line : log.Lines) {
            if (line.Level == LogLevel::Warning) lines.push_back(line.Text);
        }
        return lines;
    }
};

TEST_F(DeviceLoss, AnUnpluggedDeviceEndsItsRecordingAtTheNextFrameAndComesBackListed) {
    ASSERT_EQ(microphone.Devices(), (std::vector<std::string>{"Headset", "Webcam"}));
    // Two recordings run side by side to show that the loss of one device leaves the other alone.
    const auto headset = microphone.Start("Headset", true, 5, 44100);
    const auto webcam = microphone.Start("Webcam", true, 5, 44100);
    Frames(3);
    ASSERT_EQ(headset->RecordedCount(), 3u * 882u);

    Faults().Inject(MicrophoneFault::Unplug, "Headset");
    EXPECT_TRUE(microphone.IsRecording("Headset")) << "noticed at the start of the next frame, as SDL's events are";
    Frames(1);
    EXPECT_EQ(said, (std::vector<std::string>{"lost Headset removed", "devices Webcam"}))
        << "the recording has ended before anyone hears of it, and the list is read again after";
    EXPECT_FALSE(microphone.IsRecording("Headset"));
    EXPECT_EQ(headset->RecordedCount(), 3u * 882u) << "no step pulled it: it ended before the frame's steps";
    EXPECT_EQ(webcam->RecordedCount(), 4u * 882u) << "the other device records on";
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Microphone: the recording device 'Headset' stopped (was it "
                                                    "unplugged?); its recording has ended"}));

    said.clear();
    Faults().Inject(MicrophoneFault::Plug, "Headset");
    Frames(1);
    EXPECT_EQ(said, (std::vector<std::string>{"devices Headset,Webcam"})) << "back in its place in the list";
    // Plugging the device in again does not revive the old recording. It takes a new Start, whose
    // clip counts from 0.
    const auto again = microphone.Start("Headset", true, 5, 44100);
    Frames(2);
    EXPECT_EQ(again->RecordedCount(), 2u * 882u);
}

TEST_F(DeviceLoss, ARecordingFromBeforeTheUnpluggingStaysGoneWhenTheDeviceReturnsInTheSameFrame) {
    const auto headset = microphone.Start("Headset", true, 5, 44100);
    Faults().Inject(MicrophoneFault::Unplug, "Headset");
    // Both faults land before a frame looks, so the list of names ends up as it began. Comparing
    // lists would miss the loss; it has to be noticed on the recording itself.
    Faults().Inject(MicrophoneFault::Plug, "Headset");
    Frames(1);
    EXPECT_EQ(said, (std::vector<std::string>{"lost Headset removed", "devices Headset,Webcam"}));
    EXPECT_EQ(headset->RecordedCount(), 0u);
}

struct StallCase {
    const char* Name;
    int QuietSteps;
    bool Lost;
};

TEST_F(DeviceLoss, ADeviceThatDeliversNothingForMoreThanASecondOfGameTimeIsLost) {
    // Steps of 0.02 s: 50 of them are exactly the second, which is not more than it.
    const StallCase cases[] = {{"a second", 50, false}, {"a step more", 51, true}};
    for (const StallCase& stall : cases) {
        SCOPED_TRACE(stall.Name);
        said.clear();
        // The first case ends with Webcam still recording, so in the second this Start replaces a
        // running recording, and the new clip must count from 0 again.
        const auto clip = microphone.Start("Webcam", true, 5, 44100);
        Frames(2);
        Faults().Inject(MicrophoneFault::Stall, "Webcam");
        // Advance is called directly, one step a call, so the quiet time is the number of steps
        // times 0.02 s: 1.00 s for 50 steps and 1.02 s for 51.
        for (int i = 0; i < stall.QuietSteps; ++i) microphone.Advance(0.02f);
        EXPECT_EQ(clip->RecordedCount(), 2u * 882u) << "a stalled device delivers nothing";
        EXPECT_EQ(microphone.IsRecording("Webcam"), !stall.Lost);
        EXPECT_EQ(said, stall.Lost ? std::vector<std::string>{"lost Webcam stalled"} : std::vector<std::string>{});
        Faults().Inject(MicrophoneFault::Resume, "Webcam");
        microphone.Advance(0.02f);
        EXPECT_EQ(clip->RecordedCount(), stall.Lost ? 2u * 882u : 3u * 882u)
            << "a recording that outlived the stall hears the room again; a lost one stays lost";
    }
    // Looked at once, after both cases: a single warning means that the recording that survived
    // its stall logged none.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Microphone: the recording device 'Webcam' delivered nothing for "
                                                    "more than a second; its recording has ended"}));
}

TEST_F(DeviceLoss, AFailingDeviceEndsItsRecordingWithItsReasonAndCanBeStartedAgain) {
    (void)microphone.Start("Headset", true, 5, 44100);
    Faults().Inject(MicrophoneFault::Fail, "Headset");
    Frames(1);
    // There is no "devices" entry, since a device that fails stays plugged in and listed. That is
    // why it can be started again at once.
    EXPECT_EQ(said, (std::vector<std::string>{"lost Headset failed"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Microphone: the recording device 'Headset' failed (the device "
                                                    "reported an error); its recording has ended"}));
    const auto again = microphone.Start("Headset", true, 5, 44100);
    Frames(1);
    EXPECT_EQ(again->RecordedCount(), 882u) << "the error was one pull's";
}

TEST_F(DeviceLoss, ASubscriberMayStartAnotherRecordingWhileTheLossIsRaised) {
    std::shared_ptr<CaptureClip> replacement;
    // Starting a recording from inside the event changes the set of recordings while the
    // microphone is still dealing with the lost one, and it has to cope with that.
    const Subscription restart = microphone.RecordingLost.Subscribe(
        [&](std::string_view, RecordingLoss) { replacement = microphone.Start("Webcam", true, 5, 44100); });
    (void)microphone.Start("Headset", true, 5, 44100);
    Faults().Inject(MicrophoneFault::Fail, "Headset");
    Frames(2);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(microphone.IsRecording("Webcam"));
    EXPECT_EQ(replacement->RecordedCount(), 882u) << "started in the first frame's step, recorded in the second's";
}

TEST_F(DeviceLoss, FaultsThatDoNotFitTheDeviceAreRefusedByName) {
    const struct {
        MicrophoneFault Fault;
        const char* Device;
        const char* Message;
    } cases[] = {
        {MicrophoneFault::Unplug, "Speakers", "there is no recording device 'Speakers' plugged in"},
        {MicrophoneFault::Stall, "Speakers", "there is no recording device 'Speakers' plugged in"},
        {MicrophoneFault::Plug, "Webcam", "the recording device 'Webcam' is plugged in already"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Message);
        try {
            Faults().Inject(each.Fault, each.Device);
            // Reached only when Inject did not throw. Without it, a fault wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "expected MicrophoneError";
        } catch (const MicrophoneError& error) {
            EXPECT_STREQ(error.what(), each.Message);
        }
    }
    Faults().Inject(MicrophoneFault::Unplug, "Webcam");
    EXPECT_THROW(Faults().Inject(MicrophoneFault::Fail, "Webcam"), MicrophoneError) << "unplugged, it cannot fail";
    // Plug also accepts a name that was not there at the start. Such a device goes to the end of
    // the list, while Headset in the first test came back to its old place.
    Faults().Inject(MicrophoneFault::Plug, "USB microphone");
    Frames(1);
    EXPECT_EQ(microphone.Devices(), (std::vector<std::string>{"Headset", "USB microphone"})) << "a new one comes last";
}

// A real device as SDL shows it: it delivers on its own clock, and the window's event loop says when devices change.
class RealDevice final : public IMicrophoneBackend {
public:
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    // Name and rate are ignored, as there is only one device. The stream keeps a reference to this
    // backend, so the backend must outlive it.
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view, int) override {
        return std::make_unique<Stream>(*this);
    }
    // The list changes only here. Between setting Unplugged and this call the stream already
    // reports itself gone while Devices still names it.
    void RefreshDevices() override {
        if (Unplugged) _devices.clear();
    }
    bool Unplugged = false;
    // Samples written by each pull; 0 is a device that is connected but delivers nothing.
    int Delivering = 0;

private:
    struct Stream final : ICaptureStream {
        explicit Stream(RealDevice& device) : Device(device) {}
        bool Pull(float, CaptureWriter& writer) override {
            // The length of the step is ignored, because a device with its own clock does not
            // deliver by game time. The pull returns true even when it wrote nothing, so a quiet
            // device counts as stalled and not as failed.
            writer.WriteSilence(static_cast<std::size_t>(Device.Delivering));
            return true;
        }
        [[nodiscard]] bool IsGone() const override { return Device.Unplugged; }
        [[nodiscard]] bool DeliversInRealTime() const override { return true; }
        RealDevice& Device;
    };
    std::vector<std::string> _devices{"USB headset"};
};

TEST_F(DeviceLoss, ARealDeviceIsTimedByTheRealClockAndItsRemovalIsNoticedWhenTheWindowSaysSo) {
    double now = 100.0;
    // Real time stands still unless the test moves now, so game time and real time can be driven
    // apart.
    microphone.SetRealClock([&now] { return now; });
    auto owned = std::make_unique<RealDevice>();
    // Taken before the backend is handed over. Moving the unique_ptr does not move the object, so
    // the reference holds for as long as the microphone keeps this backend.
    RealDevice& device = *owned;
    microphone.SetBackend(std::move(owned));
    (void)microphone.Start("", true, 5, 44100);
    for (int i = 0; i < 200; ++i) microphone.Advance(0.02f);
    EXPECT_TRUE(microphone.IsRecording("")) << "4 s of steps run faster than real time: the device has had no time";
    // Just past the limit of one second in real time, although the game advances by a single step.
    now += 1.01;
    microphone.Advance(0.02f);
    EXPECT_EQ(said, (std::vector<std::string>{"lost USB headset stalled"}));

    said.clear();
    device.Delivering = 256;
    (void)microphone.Start("", true, 5, 44100);
    // The 256 samples pulled in the next Advance must count before the quiet time is judged, or
    // these 5 s would look like a stall.
    now += 5.0;
    microphone.Advance(0.02f);
    EXPECT_TRUE(microphone.IsRecording("")) << "a long frame, but the device delivered meanwhile";
    device.Unplugged = true;
    // No Advance follows, so this call alone has to read the list again, end the recording and
    // raise both events.
    microphone.OnDevicesChanged();
    EXPECT_EQ(said, (std::vector<std::string>{"lost USB headset removed", "devices "})) << "at once, between steps";
}

TEST(MicrophoneDeviceNames, ListsAreReadAndBadOnesRefused) {
    EXPECT_EQ(ParseDeviceNames("Headset"), std::vector<std::string>{"Headset"});
    EXPECT_EQ(ParseDeviceNames("USB headset,Built-in microphone"),
              (std::vector<std::string>{"USB headset", "Built-in microphone"}));
    const struct {
        const char* List;
        const char* Message;
    } bad[] = {
        {"", "device names '': a name is empty"},
        {"A,,B", "device names 'A,,B': a name is empty"},
        {"A,B,A", "device names 'A,B,A': 'A' is given twice"},
    };
    for (const auto& each : bad) {
        SCOPED_TRACE(each.List);
        try {
            (void)ParseDeviceNames(each.List);
            ADD_FAILURE() << "expected MicrophoneError";
        } catch (const MicrophoneError& error) {
            EXPECT_STREQ(error.what(), each.Message);
        }
    }
    DebugLog log;
    // Names make sense only for simulated devices, so giving them along with "none" is an error.
    // Without names, the synthetic backend has one device with a default name.
    EXPECT_THROW((void)MakeMicrophoneBackend("none", log, {"Headset"}), MicrophoneError);
    EXPECT_EQ(MakeMicrophoneBackend("synth:0.1@0", log)->Devices(), std::vector<std::string>{"Synthetic microphone"});
    EXPECT_NE(MakeMicrophoneBackend("synth:0.1@0", log)->Faults(), nullptr);
    EXPECT_EQ(MakeMicrophoneBackend("none", log)->Faults(), nullptr);
}

}  // namespace
}  // namespace hush::engine

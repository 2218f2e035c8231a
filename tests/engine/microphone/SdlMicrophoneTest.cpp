/*
 * Records through SDL's disk audio driver and compares the clip with the file the driver reads, so
 * capture runs without real hardware. The fixture writes a known wave, points SDL at it through
 * environment variables, and only then makes the backend and gives it to the engine's microphone.
 * Tests start a recording and call Advance in a loop, while SDL's audio thread delivers samples at
 * its own pace. Where the driver cannot start or lists no recording device, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SdlMicrophone.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"

namespace hush::engine {
namespace {

using testing::ClipSamples;

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, old] : _saved) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // outlive the change. A variable that was not set is kept as nullopt, apart from one set
        // to an empty text.
        _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// The real SDL capture path with SDL's disk audio driver: the "device" reads a raw file of native floats, about
// five times faster than real time (a 1 ms pause per 256-sample buffer).
struct SdlMicrophoneFixture : ::testing::Test {
    std::filesystem::path folder = testing::MicrophoneTestFolder();
    // Declared before the engine, and so destroyed after it: the variables stay in place for as
    // long as the engine lives.
    ScopedEnvironment environment;
    Engine engine;
    MemoryLogSink log;
    Microphone& microphone = engine.GetMicrophone();
    std::vector<float> voice;

    void SetUp() override {
        // 30000 samples are about 0.68 s at 44100 Hz, less than the one-second clips the tests
        // record, so a clip can hold the whole wave and the silence behind it.
        for (int i = 0; i < 30000; ++i) voice.push_back(0.8f * std::sin(static_cast<float>(i) * 0.01f));
        UseInput(folder / "voice.raw");
        std::ofstream(folder / "voice.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(voice.data()),
                   static_cast<std::streamsize>(voice.size() * sizeof(float)));
        // Set before the backend exists, since SDL looks at the driver name when its audio starts.
        environment.Set("SDL_AUDIODRIVER", "disk");
        environment.Set("SDL_DISKAUDIOFILE", (folder / "playback.raw").string());
        environment.Set("SDL_DISKAUDIODELAY", "1");
        engine.Log().AddSink(log);
        auto backend = std::make_unique<SdlMicrophoneBackend>(engine.Log());
        // A skip here still leads to TearDown, which therefore has to cope with a microphone that
        // never got this backend.
        if (!backend->IsAvailable()) GTEST_SKIP() << "SDL's disk audio driver cannot start here: " << LogText();
        if (backend->Devices().empty()) GTEST_SKIP() << "SDL's disk audio driver lists no recording device";
        microphone.SetBackend(std::move(backend));
    }
    // The backend goes first, while the log can still take its messages. The sink must then be
    // removed by hand: it is declared after the engine and so is destroyed before it.
    void TearDown() override {
        microphone.SetBackend(nullptr);
        engine.Log().RemoveSink(log);
    }

    void UseInput(const std::filesystem::path& path) { environment.Set("SDL_DISKAUDIOFILEIN", path.string()); }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : log.Texts()) text += line + "; ";
        return text;
    }
    // Physics steps until the clip holds `count` samples; the audio thread runs on its own, so this waits for
    // it, giving up after ten seconds of real time.
    bool StepUntil(const CaptureClip& clip, std::uint64_t count) {
        // The steady clock does not jump when the system time is set, so the ten seconds hold.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (clip.RecordedCount() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            microphone.Advance(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(SdlMicrophoneFixture, RecordsTheDevicesSamplesExactlyInOrderThenItsSilence) {
    EXPECT_EQ(microphone.Devices(), std::vector<std::string>{"System audio capture device"});
    const auto clip = microphone.Start("", /*loop=*/true, 1, 44100);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(microphone.IsRecording(""));
    // 40000 lies between the 30000 samples of the file and the 44100 of the clip: it leaves 10000
    // samples of silence to check before the loop comes round to the start.
    ASSERT_TRUE(StepUntil(*clip, 40000)) << "the device delivered " << clip->RecordedCount() << " samples";
    const std::vector<float> samples = ClipSamples(*clip);
    int mismatches = 0;
    // Compared without tolerance, so a conversion or a change of volume on the way would count as
    // well as a lost sample.
    for (std::size_t i = 0; i < voice.size(); ++i) mismatches += samples[i] != voice[i];
    EXPECT_EQ(mismatches, 0) << "no sample lost, changed or reordered on the way from the audio thread";
    for (std::size_t i = voice.size(); i < 40000; ++i) ASSERT_EQ(samples[i], 0.f) << "after the file: silence, " << i;
    // The position is a place within the looping clip, while RecordedCount keeps growing: after
    // 45000 samples the position would be 900.
    EXPECT_EQ(static_cast<std::uint64_t>(microphone.GetPosition("")), clip->RecordedCount() % 44100);
    EXPECT_FALSE(
        log.Contains("Microphone: the game fell behind the recording device 'System audio capture device' and"));
}

TEST_F(SdlMicrophoneFixture, StartingAgainReopensTheDeviceAndEndClosesIt) {
    const auto first = microphone.Start("", true, 1, 44100);
    ASSERT_TRUE(StepUntil(*first, 5000));
    // The empty name and the full one mean the same device here, so this start replaces the first
    // recording. That one had read at least 5000 samples; a device left open would go on from
    // there and not match the start of the wave.
    const auto second = microphone.Start("System audio capture device", true, 1, 44100);
    ASSERT_TRUE(second);
    ASSERT_TRUE(StepUntil(*second, 2000));
    const std::vector<float> samples = ClipSamples(*second);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 2000),
              std::vector<float>(voice.begin(), voice.begin() + 2000))
        << "the reopened device reads its input from the start again";

    microphone.End("");
    EXPECT_FALSE(microphone.IsRecording(""));
    EXPECT_EQ(microphone.GetPosition(""), 0);
    // Taken after End, so any growth could only come from the Advance that follows.
    const std::uint64_t recorded = second->RecordedCount();
    microphone.Advance(0.02f);
    EXPECT_EQ(second->RecordedCount(), recorded);
}

TEST_F(SdlMicrophoneFixture, ADeviceThatCannotOpenRaisesWithSdlsReason) {
    // The backend is already installed with a good path; changing it now still has an effect
    // because the file is opened by Start.
    UseInput(folder / "missing.raw");
    try {
        (void)microphone.Start("", true, 5, 44100);
        // FAIL returns from the test, so the checks behind the catch run only after the expected
        // error.
        FAIL() << "expected MicrophoneError";
    } catch (const MicrophoneError& error) {
        const std::string message = error.what();
        // With start position 0, rfind can match only at the very front, which makes this a test
        // for the prefix.
        EXPECT_EQ(message.rfind("the recording device 'System audio capture device' cannot be opened: ", 0), 0u)
            << message;
        EXPECT_NE(message.find("missing.raw"), std::string::npos) << message;
    }
    EXPECT_FALSE(microphone.IsRecording(""));
    EXPECT_EQ(microphone.GetPosition(""), 0);
}

TEST_F(SdlMicrophoneFixture, TheDefaultValueMakesTheSdlBackend) {
    const auto backend = MakeMicrophoneBackend("default", engine.Log());
    EXPECT_NE(dynamic_cast<SdlMicrophoneBackend*>(backend.get()), nullptr);
    EXPECT_EQ(backend->Devices(), microphone.Devices());
}

}  // namespace
}  // namespace hush::engine

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundFile.h"
#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

// The game's own sound played into a room whose microphone hears it (the loopback microphone: 40 ms, gain 2),
// headless, with the mix written to a file. The player walks from the start, so night falls after 30 s of
// walking and the ambience starts the siren.
class SoundScenario : public testing::HushProcess {
protected:
    static constexpr double Nightfall = 30.5;

    // 40 s of a game. The canceller is on (the headphones popup's default) unless `cancelOff`; `voice` is what
    // the player says on top (a loopback voice script).
    int PlayIntoTheNight(bool cancelOff, const std::string& voice = {}) {
        const std::string arguments = "--seconds 40 --audio-out " + Mix().string() + " --mic loopback:40,2" + voice;
        std::string script = "[";
        if (cancelOff) script += R"({"at": 0.1, "click": "EchoCancellationButton"},)";
        script += R"({"at": 0.3, "click": "CompleteButton"}, {"at": 0.5, "stick": [0, 1]}])";
        return Run(arguments, script);
    }
    [[nodiscard]] std::filesystem::path Mix() const { return _dir / "mix.wav"; }
    // Game time of the first of these events (an analytics name or a log line), or -1.
    [[nodiscard]] double FirstAt(const std::string& what) const {
        for (const auto& event : _events) {
            const bool analytics = event.at("kind") == "analytics" && event.at("name") == what;
            const bool logged = event.at("kind") == "log" && event.at("text") == what;
            if (analytics || logged) return event.at("t").get<double>();
        }
        return -1.0;
    }
};

TEST_F(SoundScenario, WithoutCancellationTheSirenAtNightfallLosesTheGame) {
    ASSERT_EQ(PlayIntoTheNight(/*cancelOff=*/true), 0);
    EXPECT_NEAR(FirstAt("OnNight"), Nightfall, 0.05);
    EXPECT_GT(FirstAt("lose_game"), Nightfall) << "the day's wind and footsteps do not; the siren does";
    EXPECT_LT(FirstAt("lose_game"), Nightfall + 5.0);
}

TEST_F(SoundScenario, WithCancellationTheGameIsDeafToItsSirenWhichTheMixHolds) {
    ASSERT_EQ(PlayIntoTheNight(/*cancelOff=*/false), 0);
    EXPECT_NEAR(FirstAt("OnNight"), Nightfall, 0.05);
    EXPECT_EQ(FirstAt("lose_game"), -1.0);
    const engine::DecodedSound mix = engine::ReadSoundFile(Mix());
    ASSERT_EQ(mix.Frequency, 44100);
    ASSERT_EQ(mix.Channels, 2);
    EXPECT_NEAR(static_cast<double>(mix.Frames()) / mix.Frequency, 40.0, 0.011) << "the run's game time";
    const auto rms = [&](double from, double to) {
        double sum = 0.0;
        const auto begin = static_cast<std::size_t>(from * mix.Frequency) * 2;
        const auto end = static_cast<std::size_t>(to * mix.Frequency) * 2;
        for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(mix.Samples[i]) * mix.Samples[i];
        return std::sqrt(sum / static_cast<double>(end - begin));
    };
    EXPECT_GT(rms(5.0, 25.0), 0.005) << "the day's wind and footsteps";
    EXPECT_GT(rms(Nightfall + 2.0, 40.0), 2.0 * rms(5.0, 25.0)) << "the siren's energy from nightfall on";
}

TEST_F(SoundScenario, ACryOnTopOfTheSirenStillLoses) {
    ASSERT_EQ(PlayIntoTheNight(/*cancelOff=*/false, "+0@0,0.6@36,0@36.5"), 0);
    EXPECT_GT(FirstAt("lose_game"), 36.0);
    EXPECT_LT(FirstAt("lose_game"), 36.5);
}

}  // namespace
}  // namespace hush::app

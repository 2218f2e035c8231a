#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundFile.h"
#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

// The game's own sound played into a room whose microphone hears it (the loopback microphone), headless, with
// the mix written to a file: "SirenRoom" is the game scene with the day's wind and a siren a script starts.
class SoundScenario : public testing::HushProcess {
protected:
    // 8 s of play in the wind, then the siren at full volume for 8 s. The canceller is on unless `cancelOff`;
    // `voice` is what the player says on top (a loopback voice script).
    int PlaySirenRoom(bool cancelOff, const std::string& voice = {}) {
        const std::string arguments = "--scene SirenRoom --seconds 16 --audio-out " + Mix().string() +
                                      " --mic loopback:40,4" + voice;
        std::string script = "[";
        if (cancelOff) script += R"({"at": 0.1, "click": "EchoCancellationButton"},)";
        script += R"({"at": 0.3, "click": "CompleteButton"}, {"at": 8, "click": "SirenButton"}])";
        return Run(arguments, script);
    }
    [[nodiscard]] std::filesystem::path Mix() const { return _dir / "mix.wav"; }
    // Game time of the first loss, or -1.
    [[nodiscard]] double LostAt() const {
        for (const auto& event : _events) {
            if (event.at("kind") == "analytics" && event.at("name") == "lose_game") return event.at("t").get<double>();
        }
        return -1.0;
    }
};

TEST_F(SoundScenario, WithoutCancellationTheSirenLosesTheGame) {
    ASSERT_EQ(PlaySirenRoom(/*cancelOff=*/true), 0);
    EXPECT_GT(LostAt(), 8.0) << "the game heard its own siren";
    EXPECT_LT(LostAt(), 9.0);
}

TEST_F(SoundScenario, WithCancellationTheGameIsDeafToItsSirenAndTheMixHearsIt) {
    ASSERT_EQ(PlaySirenRoom(/*cancelOff=*/false), 0);
    EXPECT_EQ(LostAt(), -1.0);
    const engine::DecodedSound mix = engine::ReadSoundFile(Mix());
    ASSERT_EQ(mix.Frequency, 44100);
    ASSERT_EQ(mix.Channels, 2);
    EXPECT_NEAR(static_cast<double>(mix.Frames()) / mix.Frequency, 16.0, 0.011) << "the run's game time";
    const auto rms = [&](double from, double to) {
        double sum = 0.0;
        const auto begin = static_cast<std::size_t>(from * mix.Frequency) * 2;
        const auto end = static_cast<std::size_t>(to * mix.Frequency) * 2;
        for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(mix.Samples[i]) * mix.Samples[i];
        return std::sqrt(sum / static_cast<double>(end - begin));
    };
    EXPECT_GT(rms(2.0, 7.5), 0.005) << "the day's wind";
    EXPECT_GT(rms(9.0, 15.0), 4.0 * rms(2.0, 7.5)) << "the siren's energy from its start on";
}

TEST_F(SoundScenario, ACryOnTopOfTheSirenStillLoses) {
    ASSERT_EQ(PlaySirenRoom(/*cancelOff=*/false, "+0@0,0.6@12,0@12.5"), 0);
    EXPECT_GT(LostAt(), 12.0);
    EXPECT_LT(LostAt(), 12.5);
}

}  // namespace
}  // namespace hush::app

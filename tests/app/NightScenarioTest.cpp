#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

// The game scene's night: every run presses the settings window's complete button first (the game starts
// paused) and walks against the west wall, where no scare zone lies, unless it says otherwise.
class NightScenario : public testing::HushProcess {
protected:
    // The timed interstitial (every 90 s of play) would stop the walk the clocks are timed by.
    static constexpr const char* NoTimedAds = "--interstitial none";

    // Game times of the log lines with exactly `text`.
    [[nodiscard]] std::vector<double> Times(const std::string& text) const {
        std::vector<double> times;
        for (const auto& event : _events) {
            if (event.at("kind") == "log" && event.at("text") == text) times.push_back(event.at("t").get<double>());
        }
        return times;
    }
    [[nodiscard]] const nlohmann::json& Render(const std::string& label) const {
        for (const auto& event : _events) {
            if (event.at("kind") == "snapshot" && event.at("label") == label) return event.at("render");
        }
        ADD_FAILURE() << "no snapshot " << label;
        static const nlohmann::json none = nlohmann::json::object();
        return none;
    }
    // Paths of the snapshot's objects that start with `prefix`.
    [[nodiscard]] std::vector<std::string> Paths(const std::string& label, const std::string& prefix) const {
        std::vector<std::string> paths;
        for (const auto& event : _events) {
            if (event.at("kind") != "snapshot" || event.at("label") != label) continue;
            for (const auto& object : event.at("objects")) {
                const std::string path = object.at("path");
                if (path.rfind(prefix, 0) == 0) paths.push_back(path);
            }
        }
        return paths;
    }
    void ExpectDayLook(const std::string& label) {
        SCOPED_TRACE(label);
        const nlohmann::json& look = Render(label);
        EXPECT_EQ(look.at("fogColor"), nlohmann::json::parse("[0.4680936, 0.6, 0.63, 1.0]"));
        EXPECT_EQ(look.at("fogDensity"), 0.05);
        EXPECT_EQ(look.at("sky").at("_Tint"), nlohmann::json::parse("[0.362718, 0.51, 0.53, 1.0]"));
    }
};

// Walking north towards the crawl space's scare zone (z 16), the player opens the settings window at z 8: the
// body stops there for as long as the window stands, and the zone is never crossed.
TEST_F(NightScenario, TheSettingsWindowStopsAWalkingPlayerShortOfAScareZone) {
    ASSERT_EQ(Run(NoTimedAds, R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.4, "stick": [0, 1]},
        {"at": 2.5, "snapshot": "walking"},
        {"at": 2.6, "click": "SettingsButton"},
        {"at": 3, "snapshot": "paused"},
        {"at": 8, "snapshot": "still paused"},
        {"at": 8, "quit": true}])"),
              0);
    ASSERT_EQ(State("paused", "SettingsWindow", "SettingWindow", "IsOpen"), true);
    EXPECT_GT(Position("walking", "Player", 2), 5.f);
    const float stopped = Position("paused", "Player", 2);
    EXPECT_LT(stopped - Position("walking", "Player", 2), 0.5f) << "stopped in the frame the window opened";
    EXPECT_FLOAT_EQ(Position("still paused", "Player", 2), stopped);
    EXPECT_EQ(State("still paused", "CrawlSpaceScare", "TriggerSpawnEntity", "armed"), true);
    EXPECT_EQ(State("still paused", "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity"), 0);
}

TEST_F(NightScenario, APlayerWhoNeverWalksNeverSeesTheNight) {
    ASSERT_EQ(Run(NoTimedAds, R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 120, "snapshot": "still"},
        {"at": 120, "quit": true}])"),
              0);
    EXPECT_TRUE(Times("OnNight").empty());
    EXPECT_EQ(State("still", "TimeDay", "TimeDay", "_isNight"), false);
    EXPECT_EQ(State("still", "TimeDay", "TimeDay", "_fixedTime"), 0.0);
    ExpectDayLook("still");
}

TEST_F(NightScenario, TwentySecondsThenAMinuteStandingThenTenMoreBringTheNightOnce) {
    ASSERT_EQ(Run(NoTimedAds, R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.4, "stick": [-1, 0]},
        {"at": 20.4, "stick": [0, 0]},
        {"at": 50, "snapshot": "standing"},
        {"at": 80.4, "stick": [-1, 0]},
        {"at": 90, "snapshot": "nearly"},
        {"at": 200, "snapshot": "night"},
        {"at": 200, "quit": true}])"),
              0);
    EXPECT_NEAR(State("standing", "TimeDay", "TimeDay", "_fixedTime").get<double>(), 20.0, 0.05);
    EXPECT_EQ(State("nearly", "TimeDay", "TimeDay", "_isNight"), false);
    const std::vector<double> nights = Times("OnNight");
    ASSERT_EQ(nights.size(), 1u) << "once, however long the walk goes on";
    EXPECT_NEAR(nights[0], 90.4, 0.05);
    // Fifteen seconds after it, the night look is complete.
    const nlohmann::json& look = Render("night");
    EXPECT_EQ(look.at("fogColor"), nlohmann::json::parse("[0.082, 0.082, 0.082, 1.0]"));
    EXPECT_EQ(look.at("fogDensity"), 0.25);
    EXPECT_EQ(look.at("sky").at("_Tint"), nlohmann::json::parse("[0.063, 0.063, 0.063, 1.0]"));
}

TEST_F(NightScenario, ReleasesComeEveryFifteenSecondsOfWalkingInListOrderAndWrap) {
    // Night at 30.4; releases at 45.4, 60.4, ... (snapshots 0.5 s after each, while its creature or window lives).
    std::string script = R"([{"at": 0.2, "click": "CompleteButton"}, {"at": 0.4, "stick": [-1, 0]})";
    for (int release = 1; release <= 7; ++release) {
        script += R"(, {"at": )" + std::to_string(30.4 + 15.0 * release + 0.5) + R"(, "snapshot": "release )" +
                  std::to_string(release) + R"("})";
    }
    script += R"(, {"at": 146, "quit": true}])";
    ASSERT_EQ(Run(NoTimedAds, script), 0);
    const std::vector<double> spawns = Times("OnSpawn");
    ASSERT_EQ(spawns.size(), 7u);
    EXPECT_NEAR(spawns[0] - Times("OnNight").at(0), 15.0, 0.03);
    for (std::size_t i = 1; i < spawns.size(); ++i) EXPECT_NEAR(spawns[i] - spawns[i - 1], 15.0, 0.03) << i;
    // What each release made, in the list's order: runner, flash, runner then flash, a stare, a zombie, a staring
    // zombie, and the runner again.
    const std::vector<std::string> made[] = {
        {"DefaultEntity"}, {"ScreamWindows/WindowScream"}, {"DefaultEntity"}, {"DefaultEntityStanding"},
        {"Zombie"},        {"ZombieStaring"},              {"DefaultEntity"}};
    // A creature may still be running when the next release comes: each snapshot is compared with the one before.
    auto scaresIn = [this](const std::string& label) {
        std::vector<std::string> scares = Paths(label, "DefaultEntity");
        for (const char* prefix : {"Zombie", "ScreamWindows/"}) {
            for (const std::string& path : Paths(label, prefix)) scares.push_back(path);
        }
        // A creature's body parts are its own children, not scares of their own.
        std::erase_if(scares, [](const std::string& path) { return path.find("/Model") != std::string::npos; });
        std::sort(scares.begin(), scares.end());
        return scares;
    };
    std::vector<std::string> before;
    for (int release = 1; release <= 7; ++release) {
        const std::string label = "release " + std::to_string(release);
        SCOPED_TRACE(label);
        const std::vector<std::string> now = scaresIn(label);
        std::vector<std::string> fresh;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(fresh));
        before = now;
        EXPECT_EQ(fresh, made[release - 1]);
        EXPECT_EQ(State(label, "SpawnScreamSequence", "SpawnScreamSequence", "_sequenceValue"), release % 6 == 0 ? 6 : release % 6);
        EXPECT_EQ(State(label, "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity"), release);
    }
    // A running creature shows where it is headed.
    EXPECT_EQ(State("release 1", "DefaultEntity", "NavMeshAgent", "pathPending"), false);
    EXPECT_NEAR(State("release 1", "DefaultEntity", "NavMeshAgent", "destination")[0].get<double>(), 8.0, 0.1);
    EXPECT_TRUE(State("release 1", "DefaultEntity", "NavMeshAgent", "remainingDistance").is_number());
}

TEST_F(NightScenario, ATriggerEnteredTwelveSecondsIntoAPeriodPutsTheNextReleaseBackFiveSeconds) {
    // First release at 45.4; then the player turns east and reaches EastScare about 11.7 s later.
    ASSERT_EQ(Run(NoTimedAds, R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.4, "stick": [-1, 0]},
        {"at": 45.4, "stick": [1, 0]},
        {"at": 58, "snapshot": "after the zone"},
        {"at": 66, "snapshot": "after the release"},
        {"at": 66, "quit": true}])"),
              0);
    const std::vector<double> spawns = Times("OnSpawn");
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_NEAR(spawns[1] - spawns[0], 20.0, 0.05) << "15 s of walking, 5 of them walked again";
    EXPECT_EQ(State("after the zone", "EastScare", "TriggerSpawnEntity", "armed"), false);
    // Entered about 11.7 s into the period, put back to about 6.7; at 58 about 12.6 - 5 = 7.6.
    EXPECT_NEAR(State("after the zone", "SpawnerEntity", "SpawnerEntity", "_fixedTime").get<double>(), 7.6, 0.3);
    EXPECT_EQ(State("after the release", "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity"), 3);
}

TEST_F(NightScenario, ASpentTriggerDoesNothingUntilTheActionZonesButtonArmsIt) {
    ASSERT_EQ(Run(NoTimedAds, R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.4, "stick": [0, -1]},
        {"at": 2.4, "snapshot": "in the zone"},
        {"at": 3.6, "snapshot": "past the zone"},
        {"at": 8, "snapshot": "through the spent trigger"},
        {"at": 8, "stick": [0, 1]},
        {"at": 12.5, "stick": [0, 0]},
        {"at": 12.6, "snapshot": "back in the zone"},
        {"at": 13, "click": "ActionButton"},
        {"at": 13.5, "snapshot": "pressed"},
        {"at": 14, "stick": [0, -1]},
        {"at": 16.4, "snapshot": "through the armed trigger"},
        {"at": 17, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("in the zone", "ActionButton"));
    EXPECT_FALSE(Shown("past the zone", "ActionButton")) << "leaving the zone hides the button";
    EXPECT_EQ(State("through the spent trigger", "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity"), 0);
    EXPECT_EQ(State("through the spent trigger", "SpentScare", "TriggerSpawnEntity", "armed"), false);
    EXPECT_TRUE(Shown("back in the zone", "ActionButton")) << "entering again shows it again";
    EXPECT_FALSE(Shown("pressed", "ActionButton"));
    EXPECT_EQ(Object("pressed", "ActionZone"), nullptr) << "a used zone is gone";
    EXPECT_EQ(State("pressed", "SpentScare", "TriggerSpawnEntity", "armed"), true);
    EXPECT_EQ(State("through the armed trigger", "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity"), 1);
    EXPECT_EQ(State("through the armed trigger", "SpentScare", "TriggerSpawnEntity", "armed"), false);
    EXPECT_EQ(Paths("through the armed trigger", "ScreamWindows/"), std::vector<std::string>{"ScreamWindows/WindowScream"});
}

TEST_F(NightScenario, ARestartBringsTheDayLookBackAndTheOldNightEndsWithItsGame) {
    ASSERT_EQ(Run(std::string(NoTimedAds) + " --debug", R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.4, "stick": [-1, 0]},
        {"at": 36, "snapshot": "falling"},
        {"at": 36.2, "click": "DebugRestartButton"},
        {"at": 37, "snapshot": "restarted"},
        {"at": 52, "snapshot": "later"},
        {"at": 52, "quit": true}])"),
              0);
    EXPECT_LT(Render("falling").at("fogColor")[0].get<double>(), 0.4);
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game", "scene:Game"}));
    ExpectDayLook("restarted");
    EXPECT_EQ(State("restarted", "TimeDay", "TimeDay", "_isNight"), false);
    ExpectDayLook("later");
}

}  // namespace
}  // namespace hush::app

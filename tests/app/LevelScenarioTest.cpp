#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

// The level mode through the binary. The player walks at 3 m/s along the stick (yaw 0: the stick's y is +z); a
// walk stops a metre short of where it heads, inside the volume of what is there.
class LevelScenario : public testing::HushProcess {
protected:
    struct Point {
        float X = 0.f;
        float Z = 0.f;
    };

    // Appends the steps of a walk from `from` towards `to` starting at `at`; returns where and when it ends.
    static std::pair<Point, double> Walk(nlohmann::json& script, double at, Point from, Point to, float shortBy = 1.f) {
        const float dx = to.X - from.X;
        const float dz = to.Z - from.Z;
        const float length = std::hypot(dx, dz);
        const float walked = length - shortBy;
        script.push_back({{"at", at}, {"stick", {dx / length, dz / length}}});
        const double end = at + walked / 3.0;
        script.push_back({{"at", end}, {"stick", {0, 0}}});
        return {{from.X + dx / length * walked, from.Z + dz / length * walked}, end};
    }

    // The world position (x, z) of the first object of the last run's snapshot `label` whose path ends with `/name`.
    [[nodiscard]] Point Where(const std::string& label, const std::string& name) const {
        for (const auto& event : _events) {
            if (event.at("kind") != "snapshot" || event.at("label") != label) continue;
            for (const auto& object : event.at("objects")) {
                const std::string path = object.at("path");
                if (path.size() > name.size() && path.ends_with("/" + name)) {
                    return {object.at("position")[0].get<float>(), object.at("position")[2].get<float>()};
                }
            }
        }
        ADD_FAILURE() << "no " << name << " in snapshot " << label;
        return {};
    }

    // The game time at which the last run sent analytics event `name` (negative when it did not).
    [[nodiscard]] double SentAt(const std::string& name) const {
        for (const auto& event : _events) {
            if (event.at("kind") == "analytics" && event.at("name") == name) return event.at("t").get<double>();
        }
        return -1.0;
    }

    void StoreLevel(const nlohmann::json& value) const {
        std::filesystem::create_directories(_dir / "data");
        std::ofstream(_dir / "data" / "preferences.json")
            << nlohmann::json{{"version", 1}, {"values", {{"SaveLevel", {{"type", "int"}, {"value", value}}}}}}.dump();
    }
    [[nodiscard]] nlohmann::json StoredLevel() const {
        std::ifstream in(_dir / "data" / "preferences.json");
        const auto stored = nlohmann::json::parse(in, nullptr, false);
        if (stored.is_discarded() || !stored.contains("values") || !stored["values"].contains("SaveLevel"))
            return nullptr;
        return stored["values"]["SaveLevel"]["value"];
    }

    static constexpr const char* Manager = "GlobalValue";
    static constexpr const char* YardMonster = "Yard/YardMonsterStart/YardMonster";
};

TEST_F(LevelScenario, AKeyTakenAndUsedAtTheLockWinsAndTheNextRunOpensTheSecondLocation) {
    // Where this seed put the key, and where the lock is: the walk is worked out from them.
    ASSERT_EQ(Run("--mode level --seed 3", R"([{"at": 0.2, "snapshot": "start"}, {"at": 0.2, "quit": true}])", 1), 0);
    EXPECT_EQ(State("start", Manager, "GlobalValue", "currentLocation"), "HouseFloor");
    EXPECT_EQ(State("start", "LevelLabel", "Text", "Text"), "LEVEL 1");
    const Point key = Where("start", "HouseKey");
    const Point lock = Where("start", "HouseLock");

    nlohmann::json script = nlohmann::json::array();
    const auto [atKey, reachedKey] = Walk(script, 0.3, {}, key);
    script.push_back({{"at", reachedKey + 0.1}, {"snapshot", "at the key"}});
    script.push_back({{"at", reachedKey + 0.2}, {"click", "ActionButton"}});
    const auto [atLock, reachedLock] = Walk(script, reachedKey + 0.4, atKey, lock);
    script.push_back({{"at", reachedLock + 0.1}, {"snapshot", "at the lock"}});
    script.push_back({{"at", reachedLock + 0.2}, {"click", "ActionButton"}});
    script.push_back({{"at", reachedLock + 0.4}, {"snapshot", "won"}});
    script.push_back({{"at", reachedLock + 0.5}, {"click", "NextLevelButton"}});
    script.push_back({{"at", reachedLock + 1.6}, {"snapshot", "switching"}});
    script.push_back({{"at", reachedLock + 3.0}, {"snapshot", "next"}});
    script.push_back({{"at", reachedLock + 3.0}, {"quit", true}});
    ASSERT_EQ(Run("--mode level --seed 3", script.dump(), 2), 0);

    EXPECT_TRUE(Shown("at the key", "ActionButton"));
    EXPECT_EQ(State("at the lock", "PlayerStart/Player", "ItemHold", "KeyInPlace"), true);
    EXPECT_TRUE(Shown("at the lock", "ActionButton"));
    EXPECT_TRUE(Shown("won", "WinScreen"));
    EXPECT_EQ(Lines("log:ShowWinScreen").size(), 1u);
    const double finished = SentAt("level_finish_0");
    const double started = SentAt("level_start_1");
    ASSERT_GT(finished, 0.0);
    EXPECT_NEAR(started - finished, 1.0, 0.05) << "a second apart";
    EXPECT_EQ(Lines("analytics:level_"),
              (std::vector<std::string>{"analytics:level_finish_0", "analytics:level_start_1"}));
    EXPECT_TRUE(Shown("switching", "FadePanel"));
    EXPECT_EQ(State("switching", "LevelLabel", "Text", "Text"), "LEVEL 2");
    EXPECT_FALSE(Shown("next", "FadePanel"));
    EXPECT_EQ(State("next", Manager, "GlobalValue", "currentLocation"), "Cellar");
    EXPECT_EQ(StoredLevel(), 1);

    ASSERT_EQ(Run("--mode level", R"([{"at": 0.1, "snapshot": "second run"}, {"at": 0.1, "quit": true}])", 3), 0);
    EXPECT_EQ(State("second run", Manager, "GlobalValue", "level"), 1);
    EXPECT_EQ(State("second run", Manager, "GlobalValue", "currentLocation"), "Cellar");
    EXPECT_TRUE(Shown("second run", "Cellar"));
    EXPECT_FALSE(Shown("second run", "HouseFloor"));
    EXPECT_FALSE(Shown("second run", "Yard"));
    EXPECT_EQ(State("second run", "LevelLabel", "Text", "Text"), "LEVEL 2");
    EXPECT_EQ(Lines("analytics:level_").size(), 0u) << "a start sends no level event";
}

// The yard (level 2): its monster stands 16 m ahead of the start, looking back at it; the wood shed stands between.
TEST_F(LevelScenario, TheMonsterSpotsAPlayerInTheOpenStalksAttacksAndAContinueStartsAfresh) {
    StoreLevel(2);
    nlohmann::json script = nlohmann::json::array({{{"at", 0.1}, {"snapshot", "start"}}});
    const auto [out, reached] = Walk(script, 0.3, {}, {5.f, 6.f}, 0.f);
    script.push_back({{"at", reached + 0.3}, {"snapshot", "spotted"}});
    script.push_back({{"at", 7.0}, {"snapshot", "caught"}});
    script.push_back({{"at", 7.1}, {"click", "ContinueButton"}});
    script.push_back({{"at", 7.3}, {"snapshot", "continued"}});
    script.push_back({{"at", 7.3}, {"quit", true}});
    ASSERT_EQ(Run("--mode level", script.dump()), 0);

    EXPECT_EQ(State("start", Manager, "GlobalValue", "currentLocation"), "Yard");
    EXPECT_EQ(State("start", YardMonster, "MonsterController", "state"), "Idle");
    EXPECT_EQ(State("spotted", YardMonster, "MonsterController", "state"), "Stalk");
    EXPECT_EQ(State("spotted", YardMonster, "MonsterController", "player"), "PlayerStart/Player");
    EXPECT_FLOAT_EQ(State("spotted", YardMonster, "MonsterController", "speed").get<float>(), 3.5f);
    EXPECT_TRUE(Shown("caught", "LoseScreen"));
    EXPECT_EQ(State("caught", Manager, "GlobalValue", "_lose"), true);
    EXPECT_EQ(Lines("log:ShowLoseScreen").size(), 1u);
    EXPECT_LT(std::hypot(Position("caught", YardMonster, 0) - 5.f, Position("caught", YardMonster, 2) - 6.f), 2.f)
        << "it came to the player";

    EXPECT_FALSE(Shown("continued", "LoseScreen"));
    EXPECT_EQ(State("continued", Manager, "GlobalValue", "_lose"), false);
    EXPECT_NEAR(Position("continued", "PlayerStart/Player", 2), 0.f, 0.01f);
    EXPECT_NE(State("continued", YardMonster, "MonsterController", "state"), "Stalk");
    EXPECT_LT(std::hypot(Position("continued", YardMonster, 0), Position("continued", YardMonster, 2) - 16.f), 1.f)
        << "back at its start";
    EXPECT_TRUE(Shown("continued", "HintButton/Arrow")) << "without the key, the arrow to it";
}

TEST_F(LevelScenario, APlayerBehindTheShedIsNotSeen) {
    StoreLevel(2);
    nlohmann::json script = nlohmann::json::array();
    // Straight ahead to 11 m from the monster, within its reach and its cone, the shed between.
    const auto [hidden, reached] = Walk(script, 0.3, {}, {0.f, 5.f}, 0.f);
    script.push_back({{"at", reached + 0.2}, {"snapshot", "behind the shed"}});
    script.push_back({{"at", 4.5}, {"snapshot", "still hidden"}});
    script.push_back({{"at", 4.5}, {"quit", true}});
    ASSERT_EQ(Run("--mode level", script.dump()), 0);
    EXPECT_NEAR(Position("behind the shed", "PlayerStart/Player", 2), 5.f, 0.1f);
    for (const char* label : {"behind the shed", "still hidden"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(State(label, YardMonster, "MonsterController", "state"), "Idle");
        EXPECT_EQ(State(label, YardMonster, "MonsterController", "player"), "");
    }
    EXPECT_FALSE(Shown("still hidden", "LoseScreen"));
}

// The P key opens the menu and time stands still: the steps that work it share the `at` of the first that can run.
TEST_F(LevelScenario, TheSettingsMenuStopsTimeAndItsLookSpeedCountsOnceItCloses) {
    ASSERT_EQ(Run("--mode level", R"([
        {"at": 0.5, "key": "P"},
        {"at": 0.51, "snapshot": "menu"},
        {"at": 0.51, "slider": "LookSpeedSlider", "value": 2},
        {"at": 0.51, "click": "MusicOffButton"},
        {"at": 0.51, "snapshot": "moved"},
        {"at": 0.51, "key": "P"},
        {"at": 0.8, "snapshot": "closed"},
        {"at": 0.8, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("menu", "SettingsMenu"));
    EXPECT_EQ(State("menu", Manager, "GlobalValue", "Paused"), true);
    EXPECT_FLOAT_EQ(State("moved", "PlayerStart/Player/Camera", "CameraController", "sensitivity").get<float>(), 0.3f);
    EXPECT_FALSE(Shown("closed", "SettingsMenu"));
    EXPECT_EQ(State("closed", Manager, "GlobalValue", "Paused"), false);
    EXPECT_FLOAT_EQ(State("closed", "PlayerStart/Player/Camera", "CameraController", "sensitivity").get<float>(), 1.5f);
    for (const auto& event : _events) {
        if (event.at("kind") == "snapshot" && event.at("label") == "moved") {
            EXPECT_LT(event.at("t").get<double>(), 0.54) << "no game time passed while the menu showed";
        }
    }
}

// `--seconds` counts the run's real time (frames of --frame-dt), so a menu that stops time cannot stretch the run;
// the step left over is reported with the game time the run reached.
TEST_F(LevelScenario, SecondsCountRealTimeWhileTheSettingsMenuStopsGameTime) {
    EXPECT_EQ(Run("--mode level --seconds 2", R"([
        {"at": 0.5, "key": "P"},
        {"at": 1, "snapshot": "never"}])"),
              3);
    const nlohmann::json& last = _events.back();
    EXPECT_EQ(last.at("frame"), 120) << "two seconds of 1/60 s frames";
    EXPECT_LT(last.at("t").get<double>(), 0.55);
    EXPECT_THAT(last.at("text").get<std::string>(),
                ::testing::HasSubstr("step 1 (at 1): never ran: the run ended at game time 0.5"));
}

}  // namespace
}  // namespace hush::app

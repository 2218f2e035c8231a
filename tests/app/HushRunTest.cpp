/*
 * Plays short sessions of the real binary on working content and compares the ordered events they
 * leave: scenes, analytics, log lines and snapshots. A script passed to Run presses buttons and
 * moves the stick at given game times, and State() and Position() then read values out of the
 * labelled snapshots. Other tests cover baking navigation meshes, a run without analytics, and the
 * exit codes for bad options and scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

namespace fs = std::filesystem;

class HushRun : public testing::HushProcess {};

TEST_F(HushRun, BootsThroughTheGateIntoGameAndStartsAGame) {
    ASSERT_EQ(Run("--seconds 1"), 0);
    // Whole lists are compared, so an extra or repeated scene load fails as well as a missing one.
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    EXPECT_EQ(Lines("analytics:"), (std::vector<std::string>{"analytics:start_game"}));
    EXPECT_EQ(Lines("log:Event ::: "), (std::vector<std::string>{"log:Event ::: start_game"}));

    // The same event must also be in the data directory's own file, one JSON object per line,
    // besides the events file and the log.
    std::ifstream sent(_dir / "data" / "analytics.jsonl");
    std::string first;
    ASSERT_TRUE(std::getline(sent, first));
    EXPECT_EQ(nlohmann::json::parse(first).at("name"), "start_game");
}

TEST_F(HushRun, AScriptedRestartSendsRestartThenANewStart) {
    // The game's own content with one more button, wired to restart the game as a lose screen's would.
    const fs::path content = _dir / "content";
    fs::copy(HUSH_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json game = nlohmann::json::parse(std::ifstream(content / "scenes" / "game.json"));
    game["objects"].push_back(nlohmann::json::parse(R"({"name": "RestartButton", "components": [
        {"type": "RectTransform", "SizeDelta": [200, 80]}, {"type": "Image"},
        {"type": "Button", "OnClick": [{"target": "game", "component": "Game", "method": "RestartGame",
                                        "argument": false}]}]})"));
    std::ofstream(content / "scenes" / "game.json") << game.dump();
    ASSERT_EQ(Run("--content " + content.string(), R"([{"at": 0.5, "click": "CompleteButton"}, {"at": 1, "click": "RestartButton"},
                                                 {"at": 1.5, "quit": true}])"), 0);
    // The order matters: restart_game goes out before the reloaded scene sends its own start_game.
    // The scene list shows that a restart loads Game again without passing through Boot.
    EXPECT_EQ(Lines("analytics:"),
              (std::vector<std::string>{"analytics:start_game", "analytics:restart_game", "analytics:start_game"}));
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game", "scene:Game"}));
}

TEST_F(HushRun, BakeNavMeshWritesEverySceneMeshAsTheContentCarriesIt) {
    const fs::path content = CopyContent();
    const fs::path baked = content / "navmeshes";
    // Starting from an empty folder proves that the meshes found later came from this bake. The
    // planted file belongs to no scene, and the bake has to remove it.
    fs::remove_all(baked);
    fs::create_directories(baked);
    std::ofstream(baked / "Renamed.navmesh") << "a scene that is gone";
    ASSERT_EQ(Run("--bake-navmesh --content " + content.string()), 0) << Stderr();
    // The scenes with level geometry, byte for byte as the game's content carries them: the build keeps them current.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(baked)) files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Game.navmesh", "Level.navmesh", "NavSandbox.navmesh"}));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Equality of bytes requires the bake to give the same output for the same geometry on
        // each run.
        EXPECT_EQ(ReadFile(baked / file), ReadFile(fs::path(HUSH_CONTENT_DIR) / "navmeshes" / file));
    }
    // A game on the baked mesh says nothing of it; on a damaged one it says why and builds its own.
    ASSERT_EQ(Run("--seconds 1 --content " + content.string()), 0);
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    EXPECT_TRUE(Lines("log:Navigation mesh").empty());
    // One missing byte is enough to make the baked file unusable; the run must still end with 0
    // and load both scenes.
    fs::resize_file(baked / "Game.navmesh", fs::file_size(baked / "Game.navmesh") - 1);
    ASSERT_EQ(Run("--seconds 1 --content " + content.string()), 0);
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    const std::vector<std::string> lines = Lines("log:Navigation mesh");
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests only whether the line starts with this text, leaving the details
    // after "holds " open.
    EXPECT_EQ(lines[0].rfind("log:Navigation mesh of scene 'Game': the baked file '" +
                                 (baked / "Game.navmesh").string() + "' holds ",
                             0),
              0u)
        << lines[0];
}

TEST_F(HushRun, UnavailableAnalyticsStillLoadsTheGameAndSendsNothing) {
    ASSERT_EQ(Run("--seconds 1 --analytics unavailable"), 0);
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    EXPECT_TRUE(Lines("analytics:").empty());
    EXPECT_EQ(Lines("log:Could not resolve"),
              (std::vector<std::string>{"log:Could not resolve all analytics SDK dependencies: UnavailableMissing"}));
}

// The walk is timed for the roof. At speed 3 for half a second and 1.5 for the six seconds ducked,
// the player covers about 1.5 + 9 = 10.5 units, between the roof's 8 and 12 when counted from z 0.
// Two more seconds at 1.5 add 3, which brings the player out. A change to either speed or to the
// roof means new times here.
TEST_F(HushRun, ThePlayerDucksIntoTheCrawlSpaceCannotStandThereAndStandsOutside) {
    ASSERT_EQ(Run("", R"([
        {"at": 0.2, "click": "CompleteButton"},
        {"at": 0.5, "stick": [0, 1]},
        {"at": 1.0, "click": "DuckButton"},
        {"at": 1.2, "snapshot": "ducked"},
        {"at": 7.0, "stick": [0, 0]},
        {"at": 7.5, "click": "DuckButton"},
        {"at": 8.0, "snapshot": "under the roof"},
        {"at": 8.0, "stick": [0, 1]},
        {"at": 10.0, "stick": [0, 0]},
        {"at": 10.5, "click": "DuckButton"},
        {"at": 11.0, "snapshot": "out"},
        {"at": 11.0, "quit": true}])"),
              0);
    const auto player = [this](const char* label, const char* key) { return State(label, "Player", "Player", key); };
    EXPECT_EQ(player("ducked", "_isDuck"), true);
    EXPECT_EQ(player("ducked", "CurrentSpeed"), 1.5f);
    EXPECT_NEAR(Position("ducked", "Player/Camera", 1), 0.6f, 1e-3) << "the camera drops by one unit";
    // Under the roof: 8 < z < 12, the press to stand up did nothing.
    EXPECT_GT(Position("under the roof", "Player", 2), 8.f);
    EXPECT_LT(Position("under the roof", "Player", 2), 12.f);
    // The refused press is not remembered: the player stays ducked until the button is pressed
    // again outside.
    EXPECT_EQ(player("under the roof", "_isDuck"), true);
    EXPECT_EQ(player("under the roof", "_isCanStandUp"), false);
    // Out past the roof the press stands the player up.
    EXPECT_GT(Position("out", "Player", 2), 12.4f);
    EXPECT_EQ(player("out", "_isDuck"), false);
    EXPECT_EQ(player("out", "_isCanStandUp"), true);
    EXPECT_EQ(player("out", "CurrentSpeed"), 3.f);
    EXPECT_NEAR(Position("out", "Player/Camera", 1), 1.6f, 1e-3);
}

// An unknown option value gives 2. A script gives 3 both when it cannot be parsed and when it
// parses but a step finds no button to click; that step lies at 0.5, inside the one-second run, so
// it does come up.
TEST_F(HushRun, ExitCodesTellUsageFromScriptErrors) {
    EXPECT_EQ(Run("--analytics sometimes"), 2);
    EXPECT_EQ(Run("--seconds 1", R"([{"at": 0.5, "click": "NoSuchButton"}])"), 3);
    EXPECT_EQ(Run("--seconds 1", "[{"), 3);
}

}  // namespace
}  // namespace hush::app

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hush::app {
namespace {

namespace fs = std::filesystem;

// Runs the real `hush` binary headless and reads back its events file.
class HushRun : public ::testing::Test {
protected:
    HushRun() : _dir(fs::temp_directory_path() / ("hush-run-" + std::to_string(::getpid()) + "-" + Name())) {
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    ~HushRun() override { fs::remove_all(_dir); }

    static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    int Run(const std::string& arguments, const std::string& script = {}) {
        std::string command = std::string(HUSH_BINARY) + " --headless --data-dir " + (_dir / "data").string() +
                              " --events " + Events().string() + " " + arguments;
        if (!script.empty()) {
            std::ofstream(_dir / "script.json") << script;
            command += " --script " + (_dir / "script.json").string();
        }
        command += " 2>" + (_dir / "stderr.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    [[nodiscard]] fs::path Events() const { return _dir / "events.jsonl"; }

    // Every events line as "kind:name-or-text".
    [[nodiscard]] std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(Events());
        for (std::string line; std::getline(in, line);) {
            const auto event = nlohmann::json::parse(line);
            const std::string kind = event.at("kind");
            const std::string what = kind == "log" ? event.at("text").get<std::string>()
                                                   : event.value("name", event.value("label", std::string()));
            lines.push_back(kind + ":" + what);
        }
        return lines;
    }

    [[nodiscard]] static std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> kept;
        for (const auto& line : lines) {
            if (line.rfind(prefix, 0) == 0) kept.push_back(line);
        }
        return kept;
    }

    fs::path _dir;
};

TEST_F(HushRun, BootsThroughTheGateIntoGameAndStartsAGame) {
    ASSERT_EQ(Run("--seconds 1"), 0);
    const auto lines = Lines();
    EXPECT_EQ(Only(lines, "scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    EXPECT_EQ(Only(lines, "analytics:"), (std::vector<std::string>{"analytics:start_game"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "log:Event ::: start_game"), lines.end());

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
    const auto lines = Lines();
    EXPECT_EQ(Only(lines, "analytics:"),
              (std::vector<std::string>{"analytics:start_game", "analytics:restart_game", "analytics:start_game"}));
    EXPECT_EQ(Only(lines, "scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game", "scene:Game"}));
}

TEST_F(HushRun, UnavailableAnalyticsStillLoadsTheGameAndSendsNothing) {
    ASSERT_EQ(Run("--seconds 1 --analytics unavailable"), 0);
    const auto lines = Lines();
    EXPECT_EQ(Only(lines, "scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));
    EXPECT_TRUE(Only(lines, "analytics:").empty());
    EXPECT_EQ(Only(lines, "log:Could not resolve"),
              (std::vector<std::string>{"log:Could not resolve all analytics SDK dependencies: UnavailableMissing"}));
}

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
    struct Seen {
        float Z = 0.f;
        float CameraY = 0.f;
        bool Duck = false;
        bool CanStandUp = false;
        float Speed = 0.f;
    };
    std::map<std::string, Seen> seen;
    std::ifstream in(Events());
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line);
        if (event.at("kind") != "snapshot") continue;
        Seen& at = seen[event.at("label")];
        for (const auto& object : event.at("objects")) {
            if (object.at("path") == "Player/Camera") at.CameraY = object.at("position")[1];
            if (object.at("path") != "Player") continue;
            at.Z = object.at("position")[2];
            for (const auto& component : object.at("components")) {
                if (component.at("type") != "Player") continue;
                const auto& state = component.at("observables");
                at.Duck = state.at("_isDuck");
                at.CanStandUp = state.at("_isCanStandUp");
                at.Speed = state.at("CurrentSpeed");
            }
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen["ducked"].Duck);
    EXPECT_FLOAT_EQ(seen["ducked"].Speed, 1.5f);
    EXPECT_NEAR(seen["ducked"].CameraY, 0.6f, 1e-3) << "the camera drops by one unit";
    // Under the roof: 8 < z < 12, the press to stand up did nothing.
    EXPECT_GT(seen["under the roof"].Z, 8.f);
    EXPECT_LT(seen["under the roof"].Z, 12.f);
    EXPECT_TRUE(seen["under the roof"].Duck);
    EXPECT_FALSE(seen["under the roof"].CanStandUp);
    // Out past the roof the press stands the player up.
    EXPECT_GT(seen["out"].Z, 12.4f);
    EXPECT_FALSE(seen["out"].Duck);
    EXPECT_TRUE(seen["out"].CanStandUp);
    EXPECT_FLOAT_EQ(seen["out"].Speed, 3.f);
    EXPECT_NEAR(seen["out"].CameraY, 1.6f, 1e-3);
}

TEST_F(HushRun, ExitCodesTellUsageFromScriptErrors) {
    EXPECT_EQ(Run("--analytics sometimes"), 2);
    EXPECT_EQ(Run("--seconds 1", R"([{"at": 0.5, "click": "NoSuchButton"}])"), 3);
    EXPECT_EQ(Run("--seconds 1", "[{"), 3);
}

}  // namespace
}  // namespace hush::app

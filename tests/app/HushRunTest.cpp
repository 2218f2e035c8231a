#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    const std::string content = std::string(HUSH_SOURCE_DIR) + "/tests/app/content";
    ASSERT_EQ(Run("--content " + content, R"([{"at": 1, "click": "RestartButton"}, {"at": 1.5, "quit": true}])"), 0);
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

TEST_F(HushRun, ExitCodesTellUsageFromScriptErrors) {
    EXPECT_EQ(Run("--analytics sometimes"), 2);
    EXPECT_EQ(Run("--seconds 1", R"([{"at": 0.5, "click": "NoSuchButton"}])"), 3);
    EXPECT_EQ(Run("--seconds 1", "[{"), 3);
}

}  // namespace
}  // namespace hush::app

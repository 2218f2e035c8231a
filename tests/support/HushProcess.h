#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hush::app::testing {

// Runs the real `hush` binary in a folder of its own and reads back what it wrote: the events file's lines and
// the snapshots of its script.
class HushProcess : public ::testing::Test {
protected:
    HushProcess()
        : _dir(std::filesystem::temp_directory_path() /
               ("hush-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    ~HushProcess() override { std::filesystem::remove_all(_dir); }

    // One run with `arguments`, the script if one is given, and a data folder shared by every run of the test;
    // `run` numbers its events file. Returns the exit code.
    int Run(const std::string& arguments, const std::string& script = {}, int run = 1, bool headless = true) {
        std::string command = std::string(HUSH_BINARY) + (headless ? " --headless" : "") + " --data-dir " +
                              (_dir / "data").string() + " --events " + Events(run).string() + " " + arguments;
        if (!script.empty()) {
            const auto file = _dir / ("script" + std::to_string(run) + ".json");
            std::ofstream(file) << script;
            command += " --script " + file.string();
        }
        // A run that hangs (a fault the test looks for, say) ends as exit 124 instead of holding the suite.
        command = "timeout -k 5 120 " + command + " 2>" + (_dir / "stderr.txt").string();
        const int status = std::system(command.c_str());
        _events = Read(run);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the last run printed on the console (stderr: the log's console sink and the app's own messages).
    [[nodiscard]] std::string Stderr() const { return ReadFile(_dir / "stderr.txt"); }
    // The last run's hush.log in the data folder.
    [[nodiscard]] std::string LogFile() const { return ReadFile(_dir / "data" / "hush.log"); }
    [[nodiscard]] static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A copy of the game's content under the test's folder, to break on purpose.
    [[nodiscard]] std::filesystem::path CopyContent(const std::string& name = "content") const {
        const auto content = _dir / name;
        std::filesystem::remove_all(content);
        std::filesystem::copy(HUSH_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
        return content;
    }

    [[nodiscard]] std::filesystem::path Events(int run = 1) const {
        return _dir / ("events" + std::to_string(run) + ".jsonl");
    }

    [[nodiscard]] std::vector<nlohmann::json> Read(int run) const {
        std::vector<nlohmann::json> events;
        std::ifstream in(Events(run));
        for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
        return events;
    }

    // The last run's lines as "kind:what" (a log line's text, an event's or a scene's name, a snapshot's label),
    // those starting with `prefix`.
    [[nodiscard]] std::vector<std::string> Lines(const std::string& prefix = {}) const {
        std::vector<std::string> lines;
        for (const auto& event : _events) {
            const std::string kind = event.at("kind");
            const std::string what = kind == "log" ? event.at("text").get<std::string>()
                                                   : event.value("name", event.value("label", std::string()));
            const std::string line = kind + ":" + what;
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }
    [[nodiscard]] int Analytics(const std::string& name) const {
        const auto sent = Lines("analytics:" + name);
        return static_cast<int>(std::count(sent.begin(), sent.end(), "analytics:" + name));
    }

    // The last run's snapshot `label`: the object at `path`, whether it is shown, a field or observable of its
    // first component of `type` (null when any of them is missing).
    [[nodiscard]] const nlohmann::json* Object(const std::string& label, const std::string& path) const {
        for (const auto& event : _events) {
            if (event.at("kind") != "snapshot" || event.at("label") != label) continue;
            for (const auto& object : event.at("objects")) {
                if (object.at("path") == path) return &object;
            }
        }
        return nullptr;
    }
    [[nodiscard]] bool Shown(const std::string& label, const std::string& path) const {
        const nlohmann::json* object = Object(label, path);
        return object && object->at("activeInHierarchy").get<bool>();
    }
    [[nodiscard]] nlohmann::json State(const std::string& label, const std::string& path, const std::string& type,
                                       const std::string& key) const {
        const nlohmann::json* object = Object(label, path);
        if (!object) return nullptr;
        for (const auto& component : object->at("components")) {
            if (component.at("type") != type) continue;
            if (component.at("observables").contains(key)) return component.at("observables").at(key);
            if (component.at("fields").contains(key)) return component.at("fields").at(key);
        }
        return nullptr;
    }
    [[nodiscard]] float Position(const std::string& label, const std::string& path, int axis) const {
        const nlohmann::json* object = Object(label, path);
        return object ? object->at("position")[axis].get<float>() : NAN;
    }

    std::filesystem::path _dir;
    std::vector<nlohmann::json> _events;
};

}  // namespace hush::app::testing

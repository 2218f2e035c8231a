/*
 * Drives EventsFile with a real engine and reads the result back from a temporary file, one JSON
 * object per line. Log messages arrive because the file is a sink of the engine's log, scene loads
 * through a subscription, and analytics and snapshots by direct calls; the callback given to the
 * constructor supplies the time and frame of each line. The remaining tests cover text that is not
 * valid UTF-8 and files that cannot be opened or written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventsFile.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace hush::app {
namespace {

using Json = nlohmann::ordered_json;

class EventsFileTest : public ::testing::Test {
protected:
    // Process id and test name together keep tests that run in parallel from sharing a file.
    EventsFileTest()
        : _path(std::filesystem::temp_directory_path() /
                ("hush-events-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl")) {}
    ~EventsFileTest() override { std::filesystem::remove(_path); }

    engine::LogStamp Stamp() const { return {_engine.GetTime().TimeSinceStart(), _engine.GetTime().FrameCount()}; }

    std::vector<Json> ReadLines() const {
        std::ifstream in(_path);
        std::vector<Json> lines;
        // Json::parse throws on an incomplete line, so a half-written event fails the test.
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }

    std::filesystem::path _path;
    engine::Engine _engine;
};

TEST_F(EventsFileTest, WritesEveryKindAsALineOnDiskAtOnce) {
    EventsFile events(_path, [this] { return Stamp(); });
    ASSERT_TRUE(events.Good());
    _engine.Log().AddSink(events);
    // Declared after `events`, the subscription is destroyed before the object its callback refers
    // to.
    const engine::Subscription scenes =
        _engine.Scenes().SceneLoaded.Subscribe([&events](engine::Scene& scene) { events.SceneLoaded(scene.Name()); });
    _engine.Scenes().Register("Boot", [](engine::Scene&) {});
    _engine.Scenes().LoadSceneNow("Boot");
    // Three steps of 0.25 add up to exactly 0.75 in binary, so the times below can be compared for
    // equality.
    for (int i = 0; i < 3; ++i) _engine.Frame(0.25f);
    _engine.Log().LogWarning("too \"loud\"");
    events.Analytics("start_game");
    events.Snapshot("end", "Boot", Json::array({Json{{"path", "Player"}}}));

    // Read while the writer still lives: every line is already on disk.
    const std::vector<Json> lines = ReadLines();
    // The engine belongs to the fixture and outlives `events`, so the sink is taken out here,
    // ahead of the ASSERT that could leave the test early.
    _engine.Log().RemoveSink(events);
    ASSERT_EQ(lines.size(), 4u);
    const Json expected[] = {
        Json::parse(R"({"t": 0.0, "frame": 0, "kind": "scene", "name": "Boot"})"),
        Json::parse(R"({"t": 0.75, "frame": 3, "kind": "log", "level": "warning", "text": "too \"loud\""})"),
        Json::parse(R"({"t": 0.75, "frame": 3, "kind": "analytics", "name": "start_game"})"),
        Json::parse(R"({"t": 0.75, "frame": 3, "kind": "snapshot", "label": "end", "scene": "Boot",)"
                    R"( "objects": [{"path": "Player"}]})"),
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Ordered: the keys come in this order on every line, "t" first.
        EXPECT_EQ(lines[i], expected[i]);
    }
}

TEST_F(EventsFileTest, ReplacesInvalidUtf8RatherThanThrowing) {
    // With an empty stamp callback the line is still written, with frame 0.
    EventsFile events(_path, {});
    events.Analytics("level_start_\xff");
    const std::vector<Json> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    // The byte 0xFF cannot occur in UTF-8; EF BF BD is the encoding of U+FFFD, the replacement
    // character.
    EXPECT_EQ(lines[0]["name"], "level_start_\xEF\xBF\xBD");
    EXPECT_EQ(lines[0]["frame"], 0);
}

TEST(EventsFile, ReportsAFileThatCannotBeWritten) {
    EventsFile missingFolder(std::filesystem::path("/nonexistent-hush-folder/events.jsonl"), {});
    EXPECT_FALSE(missingFolder.Good());

    // A full disk: the open works, the first flushed line does not.
    EventsFile full(std::filesystem::path("/dev/full"), {});
    ASSERT_TRUE(full.Good());
    // Good() can change after construction: the failure shows only once a line is written, so one
    // check after opening is not enough.
    full.Analytics("start_game");
    EXPECT_FALSE(full.Good());
}

}  // namespace
}  // namespace hush::app

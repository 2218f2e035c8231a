#include <gtest/gtest.h>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::AddRecorder;

TEST(SceneManager, ReplacingLoadCompletesAtTheEndOfTheFrameAndTearsTheOldSceneDownFirst) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.Scenes().Register("First", [&](Scene& scene) { AddRecorder(scene.CreateObject("A"), journal, "First"); });
    engine.Scenes().Register("Second", [&](Scene& scene) {
        journal.push_back("Second.Build");
        AddRecorder(scene.CreateObject("B"), journal, "Second");
    });
    engine.Scenes().LoadSceneNow("First");
    engine.Frame(0.02f);

    // Asked for during a frame hook: the rest of that frame runs in the old scene.
    class Loader : public Component {
    public:
        void Update() override { GetEngine().Scenes().LoadScene("Second"); }
    };
    engine.ActiveScene()->CreateObject("Loader").AddComponent<Loader>();
    journal.clear();
    engine.Frame(0.02f);

    EXPECT_EQ(engine.ActiveScene()->Name(), "Second");
    EXPECT_EQ(journal, (std::vector<std::string>{"First.FixedUpdate", "First.Update", "First.LateUpdate",
                                                 "Second.Build", "First.OnDisable", "First.OnDestroy",
                                                 "Second.Awake", "Second.OnEnable"}));
}

TEST(SceneManager, ReloadRebuildsTheActiveSceneWithFreshObjects) {
    Engine engine;
    int builds = 0;
    engine.Scenes().Register("Game", [&](Scene& scene) {
        ++builds;
        scene.CreateObject("Player");
    });
    Scene& first = engine.Scenes().LoadSceneNow("Game");
    const Handle<SceneObject> oldPlayer = first.Find("Player")->GetHandle();
    engine.Scenes().ReloadActiveScene();
    EXPECT_TRUE(oldPlayer) << "a load never completes in the frame that asks for it";
    engine.Frame(0.02f);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldPlayer);
    EXPECT_NE(engine.ActiveScene()->Find("Player"), nullptr);
}

TEST(SceneManager, UnknownSceneIsAnErrorThatChangesNothing) {
    Engine engine;
    MemoryLogSink log;
    engine.Log().AddSink(log);
    engine.Scenes().Register("Game", [](Scene& scene) { scene.CreateObject("Player"); });
    engine.Scenes().LoadSceneNow("Game");
    engine.Scenes().LoadScene("Nowhere");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Game");
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].Level, LogLevel::Error);
    EXPECT_NE(log.Lines[0].Text.find("'Nowhere'"), std::string::npos);
    engine.Log().RemoveSink(log);
}

TEST(SceneManager, FailingBuilderLeavesTheOldSceneStanding) {
    Engine engine;
    MemoryLogSink log;
    engine.Log().AddSink(log);
    engine.Scenes().Register("Game", [](Scene& scene) { scene.CreateObject("Player"); });
    engine.Scenes().Register("Broken", [](Scene& scene) {
        scene.CreateObject("Half");
        throw std::runtime_error("content/scenes/broken.json: object 'Half': unknown key 'x'");
    });
    engine.Scenes().LoadSceneNow("Game");
    engine.Scenes().LoadScene("Broken");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Game");
    EXPECT_NE(engine.ActiveScene()->Find("Player"), nullptr);
    EXPECT_TRUE(log.Contains("Scene 'Broken' couldn't be loaded: content/scenes/broken.json: object 'Half': unknown key 'x'"));
    engine.Log().RemoveSink(log);
}

}  // namespace
}  // namespace hush::engine

// The level mode's yard (level 2): one frame holding one physics step while its monster stalks the player, who
// runs a circle round the yard a little faster than the monster can follow, and its wanderer walks from point to
// point. Reported as the median and the 99th percentile of single frames (median_us, p99_us), the heap allocations
// per frame (allocs_per_frame), and the share of frames in which the monster was stalking (stalking) and the
// wanderer walking (walking). The view ray and the path request run once per 0.2 s in the monster's sequences; a
// frame without them costs the monster a few distance tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "bench/Percentiles.h"
#include "composition/GameRegistration.h"
#include "core/LaunchOptions.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "levels/MonsterController.h"
#include "platform/PlatformInstaller.h"
#include "tests/support/AllocationCounter.h"

namespace hush {
namespace {

engine::EngineOptions ContentOptions() {
    engine::EngineOptions options;
    options.ContentRoot = HUSH_CONTENT_DIR;
    return options;
}

// The level mode's composition over the game's content, its app-wide services started; a saved level, when given,
// picks the location the scene opens in.
void StartLevelMode(engine::Engine& engine, std::optional<int> savedLevel = std::nullopt) {
    engine.AddAppInstaller(
        std::make_unique<platform::PlatformInstaller>(platform::PlatformOptions{}, std::filesystem::path()));
    LaunchOptions launch;
    launch.GateScene = "Level";
    RegisterGame(engine, launch);
    engine.Content().RegisterScenes();
    if (savedLevel) engine.Prefs().SetInt("SaveLevel", *savedLevel);
    engine.StartAppContainer();
}

// The player's centre on a circle of 6 m round (0, 1), clear of the wood shed, at 5 m/s.
glm::vec3 OnTheCircle(double seconds) {
    const double angle = seconds * 5.0 / 6.0;
    return {static_cast<float>(6.0 * std::sin(angle)), 0.9f, static_cast<float>(1.0 + 6.0 * std::cos(angle))};
}

void LevelFrameWithTheMonsterStalking(benchmark::State& state) {
    engine::Engine engine(ContentOptions());
    StartLevelMode(engine, 2);
    engine::Scene& scene = engine.Scenes().LoadSceneNow("Level");
    engine::SceneObject& player = *scene.Find("Player");
    const MonsterController& monster = *scene.Find("YardMonster", true)->GetComponent<MonsterController>();
    const engine::NavMeshAgent& wanderer = *scene.Find("Murkwell", true)->GetComponent<engine::NavMeshAgent>();

    double seconds = 0.0;
    const auto frame = [&] {
        seconds += 0.02;
        player.GetTransform().SetPosition(OnTheCircle(seconds));
    };
    for (int i = 0; i < 150; ++i) {
        frame();
        engine.Frame(0.02f);
    }
    if (monster.State() != StateAi::Stalk) state.SkipWithError("the monster is not stalking after 3 s");

    std::vector<double> micros;
    micros.reserve(1 << 20);
    std::size_t allocations = 0;
    std::size_t frames = 0;
    std::size_t stalking = 0;
    std::size_t walking = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame();
        state.ResumeTiming();
        const std::size_t before = engine::testing::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        engine.Frame(0.02f);
        const auto end = std::chrono::steady_clock::now();
        allocations += engine::testing::AllocationCount() - before;
        ++frames;
        stalking += monster.State() == StateAi::Stalk ? 1 : 0;
        walking += glm::length(wanderer.Velocity()) > 0.01f ? 1 : 0;
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    bench::ReportPercentiles(state, micros, "us");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["stalking"] = static_cast<double>(stalking) / static_cast<double>(frames);
    state.counters["walking"] = static_cast<double>(walking) / static_cast<double>(frames);
}
BENCHMARK(LevelFrameWithTheMonsterStalking)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The navigation mesh of one location, built when a level switch shows it (behind the fade panel).
void NavMeshBuildOfALocation(benchmark::State& state) {
    engine::Engine engine(ContentOptions());
    StartLevelMode(engine);
    engine::Scene& scene = engine.Scenes().LoadSceneNow("Level");
    engine.Frame(0.02f);
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.GetNavigation().BuildFrom(scene);
        const auto end = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    bench::ReportPercentiles(state, millis, "ms");
}
BENCHMARK(NavMeshBuildOfALocation)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace hush

BENCHMARK_MAIN();

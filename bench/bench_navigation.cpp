// Navigation: the mesh build of the game level at load, and a physics step with ten agents running over a level
// with walls. As in bench_physics, each run reports the median and the 99th percentile of the single samples
// (median_us / median_ms, p99_us), which is what a load or a frame budget cares about.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "bench/Percentiles.h"
#include "composition/GameRegistration.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"

namespace hush::engine {
namespace {

// The game scene's objects, built but never woken: what a load hands the navigation build.
struct GameLevel {
    GameLevel() : Level(TheEngine, "Game", nullptr) {
        RegisterGame(TheEngine);
        TheEngine.Content().BuildScene(Level, std::filesystem::path(HUSH_CONTENT_DIR) / "scenes" / "game.json");
    }
    Engine TheEngine;
    Scene Level;
};

// Gathering the static colliders and the Recast/Detour build, as a scene load does it.
void NavMeshBuildOfTheGameLevel(benchmark::State& state) {
    GameLevel game;
    Navigation& navigation = game.TheEngine.GetNavigation();
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        navigation.BuildFrom(game.Level);
        const auto end = std::chrono::steady_clock::now();
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    bench::ReportPercentiles(state, millis, "ms");
    state.counters["polygons"] = navigation.PolygonCount();
    state.counters["colliders"] = NavMeshGeometry::FromScene(game.Level, navigation.Settings()).Colliders;
}
BENCHMARK(NavMeshBuildOfTheGameLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Sends its agent back and forth between two points, the next run as soon as the last one arrived.
class Shuttle : public Component {
public:
    void FixedUpdate() override {
        NavMeshAgent& agent = *GetComponent<NavMeshAgent>();
        if (agent.PathPending() || agent.RemainingDistance() > agent.StoppingDistance()) return;
        _there = !_there;
        agent.SetDestination(_there ? B : A);
        ++Runs;
    }
    glm::vec3 A{0.f};
    glm::vec3 B{0.f};
    long Runs = 0;

private:
    bool _there = false;
};

// A 40 x 40 floor crossed by three walls with gaps, ten agents shuttling from one side to the other.
void BuildWalledLevel(Scene& scene) {
    auto box = [&](glm::vec3 center, glm::vec3 size) {
        SceneObject& object = scene.CreateObject("Level");
        object.GetTransform().SetPosition(center);
        object.AddComponent<BoxCollider>().SetSize(size);
    };
    box({0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    box({-8.f, 1.5f, -4.f}, {1.f, 3.f, 30.f});
    box({0.f, 1.5f, 6.f}, {1.f, 3.f, 26.f});
    box({8.f, 1.5f, -4.f}, {1.f, 3.f, 30.f});
    for (int i = 0; i < 10; ++i) {
        SceneObject& runner = scene.CreateObject("Runner");
        const float z = 3.f * static_cast<float>(i) - 13.5f;
        runner.GetTransform().SetPosition({-16.f, 0.f, z});
        runner.SetActive(false);
        runner.AddComponent<NavMeshAgent>().SetStoppingDistance(0.5f);
        Shuttle& shuttle = runner.AddComponent<Shuttle>();
        shuttle.A = {-16.f, 0.f, z};
        shuttle.B = {16.f, 0.f, -z};
        runner.SetActive(true);
    }
}

// Engine::Frame(0.02) runs exactly one physics step: FixedUpdate (the shuttles' queries and requests), the
// crowd's step with every agent's arrival test and Transform, the (empty) physics world, the frame's hooks.
void PhysicsStepWithTenAgentsRunning(benchmark::State& state) {
    Engine engine;
    engine.Scenes().Register("Walls", BuildWalledLevel);
    Scene& scene = engine.Scenes().LoadSceneNow("Walls");
    for (int i = 0; i < 500; ++i) engine.Frame(0.02f);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame(0.02f);
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    bench::ReportPercentiles(state, micros, "us");
    long runs = 0;
    for (Shuttle* shuttle : scene.FindComponents<Shuttle>()) runs += shuttle->Runs;
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["placed"] = engine.GetNavigation().PlacedAgentCount();
}
BENCHMARK(PhysicsStepWithTenAgentsRunning)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

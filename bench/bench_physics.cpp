// One physics step of a level-sized scene: a capsule player walking a circle through trigger volumes over a
// floor of boxes. Besides Google Benchmark's mean, each run reports the median and the 99th percentile of the
// single steps (median_us, p99_us), which is what a frame budget cares about.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "bench/Percentiles.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hush::engine {
namespace {

constexpr int FloorTiles = 10;  // 10 x 10 = 100 static boxes
constexpr int Volumes = 30;
constexpr float WalkRadius = 10.f;
constexpr float WalkSpeed = 3.f;

// Sets the player's velocity every step, as the player controller does: along the circle, carrying the fall.
class CircleWalk : public Component {
public:
    void FixedUpdate() override {
        RigidBody& body = *GetComponent<RigidBody>();
        const glm::vec3 at = GetTransform().Position() * glm::vec3(1.f, 0.f, 1.f);
        const glm::vec3 outward = glm::normalize(at);
        const glm::vec3 along =
            WalkSpeed * glm::vec3(-outward.z, 0.f, outward.x) + (WalkRadius - glm::length(at)) * 5.f * outward;
        body.SetVelocity({along.x, body.Velocity().y, along.z});
    }
    void OnTriggerEnter(Collider&) override { ++Messages; }
    void OnTriggerExit(Collider&) override { ++Messages; }
    long Messages = 0;
};

// The player's body as the game builds it: a capsule of radius 0.4 and 1.8 high, 70 kg, upright, no friction.
SceneObject& AddPlayer(Scene& scene, glm::vec3 at) {
    SceneObject& player = scene.CreateObject("Player");
    player.GetTransform().SetPosition(at);
    auto& capsule = player.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    auto& body = player.AddComponent<RigidBody>();
    body.SetMass(70.f);
    body.SetFreezeRotation(true);
    body.SetFriction(0.f);
    return player;
}

void BuildLevel(Scene& scene) {
    for (int x = 0; x < FloorTiles; ++x) {
        for (int z = 0; z < FloorTiles; ++z) {
            SceneObject& tile = scene.CreateObject("Floor");
            tile.GetTransform().SetPosition({4.f * x - 18.f, -0.5f, 4.f * z - 18.f});
            tile.AddComponent<BoxCollider>().SetSize({4.f, 1.f, 4.f});
        }
    }
    for (int i = 0; i < Volumes; ++i) {
        // Neighbours overlap a little, so the player is often inside two.
        const float angle = 6.2831853f * static_cast<float>(i) / Volumes;
        SceneObject& volume = scene.CreateObject("Ceiling");
        volume.SetTag("Ceiling");
        volume.GetTransform().SetPosition({WalkRadius * std::cos(angle), 1.5f, WalkRadius * std::sin(angle)});
        volume.GetTransform().SetEulerAngles({0.f, -angle * 57.29578f, 0.f});
        auto& box = volume.AddComponent<BoxCollider>();
        box.SetSize({2.4f, 1.f, 2.4f});
        box.SetTrigger(true);
    }
    AddPlayer(scene, {WalkRadius, 0.9f, 0.f}).AddComponent<CircleWalk>();
}

// Engine::Frame(0.02) runs exactly one physics step: pending starts, FixedUpdate, the world's step with its
// trigger messages, then the frame's (nearly empty) Update and LateUpdate.
void PhysicsStepInAFrame(benchmark::State& state) {
    Engine engine;
    engine.Scenes().Register("Level", BuildLevel);
    Scene& scene = engine.Scenes().LoadSceneNow("Level");
    for (int i = 0; i < 1000; ++i) engine.Frame(0.02f);  // settled on the floor, a lap and a half walked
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
    state.counters["objects"] = engine.Physics().ObjectCount();
    state.counters["messages"] = static_cast<double>(scene.Find("Player")->GetComponent<CircleWalk>()->Messages);
}
BENCHMARK(PhysicsStepInAFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The physics world's step alone (FixedUpdate still sets the velocity first).
void PhysicsWorldStep(benchmark::State& state) {
    Engine engine;
    engine.Scenes().Register("Level", BuildLevel);
    Scene& scene = engine.Scenes().LoadSceneNow("Level");
    for (int i = 0; i < 1000; ++i) engine.Frame(0.02f);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        scene.DispatchFixedUpdate();
        const auto start = std::chrono::steady_clock::now();
        engine.Physics().Step(0.02f);
        const auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    bench::ReportPercentiles(state, micros, "us");
}
BENCHMARK(PhysicsWorldStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A player standing still (its controller holds the velocity at zero, as the game's does) at the middle of a floor
// in a room of 30 trigger volumes: either inside the 3 that overlap there, or with those 3 moved 8 m away, so
// that both players meet the floor alike.
class StandStill : public Component {
public:
    void FixedUpdate() override {
        RigidBody& body = *GetComponent<RigidBody>();
        body.SetVelocity({0.f, body.Velocity().y, 0.f});
    }
    void OnTriggerEnter(Collider&) override { ++Inside; }
    void OnTriggerExit(Collider&) override { --Inside; }
    int Inside = 0;
};

void BuildTriggerRoom(Scene& scene, bool inside) {
    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    floor.AddComponent<BoxCollider>().SetSize({40.f, 1.f, 40.f});
    for (int i = 0; i < Volumes; ++i) {
        SceneObject& volume = scene.CreateObject("Volume");
        auto& box = volume.AddComponent<BoxCollider>();
        box.SetTrigger(true);
        if (i < 3) {
            // Three that overlap around the player, each holding the whole of it.
            const glm::vec3 around = inside ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(0.f, 1.f, -8.f);
            volume.GetTransform().SetPosition(around + glm::vec3(0.4f, 0.f, 0.3f) * static_cast<float>(i - 1));
            box.SetSize({3.f, 2.5f, 3.f});
        } else {
            const float angle = 6.2831853f * static_cast<float>(i) / Volumes;
            volume.GetTransform().SetPosition({15.f * std::cos(angle), 1.f, 15.f * std::sin(angle)});
            box.SetSize({2.f, 2.f, 2.f});
        }
    }
    AddPlayer(scene, {0.f, 0.9f, 0.f}).AddComponent<StandStill>();
}

// One engine per place, settled; `inside` reports how many volumes its player is in.
struct TriggerRoom {
    explicit TriggerRoom(bool inside) {
        engine.Scenes().Register("Room", [inside](Scene& scene) { BuildTriggerRoom(scene, inside); });
        Scene& scene = engine.Scenes().LoadSceneNow("Room");
        for (int i = 0; i < 200; ++i) engine.Frame(0.02f);
        player = scene.Find("Player")->GetComponent<StandStill>();
    }
    Engine engine;
    StandStill* player = nullptr;
};

// Steps inside and outside, timed alternately so that the machine's load falls on both alike. The figure is
// the ratio of the median steps (at most 1.2).
void StandingInThreeTriggersAgainstOutside(benchmark::State& state) {
    TriggerRoom in(true);
    TriggerRoom out(false);
    std::vector<double> inside;
    std::vector<double> outside;
    inside.reserve(1 << 20);
    outside.reserve(1 << 20);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        in.engine.Frame(0.02f);
        auto end = std::chrono::steady_clock::now();
        if (inside.size() < inside.capacity())
            inside.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        start = std::chrono::steady_clock::now();
        out.engine.Frame(0.02f);
        end = std::chrono::steady_clock::now();
        if (outside.size() < outside.capacity())
            outside.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(inside.begin(), inside.end());
    std::sort(outside.begin(), outside.end());
    const double medianIn = inside[inside.size() / 2];
    const double medianOut = outside[outside.size() / 2];
    state.counters["inside_median_us"] = medianIn;
    state.counters["outside_median_us"] = medianOut;
    state.counters["ratio"] = medianIn / medianOut;
    state.counters["volumes_in"] = in.player->Inside;
    state.counters["volumes_out"] = out.player->Inside;
}
BENCHMARK(StandingInThreeTriggersAgainstOutside)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One measured step; out of line so that callgrind can count exactly these (bench/game_cost.sh).
[[gnu::noinline]] void MeasuredStep(Engine& engine) { engine.Frame(0.02f); }

// The same steps one place at a time, for instruction counts.
void StandingStep(benchmark::State& state) {
    TriggerRoom room(state.range(0) != 0);
    for (auto _ : state) MeasuredStep(room.engine);
    state.counters["volumes"] = room.player->Inside;
}
BENCHMARK(StandingStep)->ArgName("inside")->Arg(1)->Arg(0)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Ten downward rays from above the level, the kind a creature's sight or a ground probe casts.
void RaycastDown(benchmark::State& state) {
    Engine engine;
    engine.Scenes().Register("Level", BuildLevel);
    engine.Scenes().LoadSceneNow("Level");
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            const auto hit = engine.Physics().Raycast({2.f * i - 9.f, 10.f, 3.f}, {0.f, -1.f, 0.f}, 20.f);
            hits += hit.has_value() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(RaycastDown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

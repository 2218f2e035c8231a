// The game scene at night: one frame holding one physics step with ten creatures running over the navigation
// mesh, the player walking and the loudness meter reading a synthetic microphone. Reported as the median and the
// 99th percentile of single frames (median_us, p99_us), with the heap allocations made per frame once the
// creatures exist (allocs_per_frame, all frames; allocs_steady, the frames in which no creature ended). Replacing a
// creature that has finished allocates and is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/Percentiles.h"
#include "composition/GameRegistration.h"
#include "core/FactoryGameObject.h"
#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/ui/Button.h"
#include "night/GameEntity.h"
#include "night/Position.h"
#include "night/ScareRelease.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "engine/ComponentRegistry.h"
#include "platform/PlatformInstaller.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "tests/support/AllocationCounter.h"

namespace hush {
namespace {

engine::EngineOptions Options() {
    engine::EngineOptions options;
    options.ContentRoot = HUSH_CONTENT_DIR;
    return options;
}

void NightFrameWithTenCreatures(benchmark::State& state) {
    engine::Engine engine(Options());
    engine.GetMicrophone().SetBackend(engine::MakeMicrophoneBackend("synth:0.01@0", engine.Log()));
    engine.AddAppInstaller(std::make_unique<platform::PlatformInstaller>(platform::PlatformOptions{}, std::filesystem::path()));
    RegisterGame(engine);
    engine.Content().RegisterScenes();
    engine.StartAppContainer();
    engine::Scene* scene = &engine.Scenes().LoadSceneNow("Game");
    for (int i = 0; i < 30; ++i) engine.Frame(0.02f);
    // The frame-time overlay formats its text in every GUI pass: a frame's cost, not the step's.
    scene->Find("FPS")->SetActive(false);
    scene->Find("CompleteButton", true)->GetComponent<engine::Button>()->Press();
    engine.AppContainer().Resolve<platform::OnScreenJoystick>().SetScriptDirection(-1.f, 0.f);
    for (int i = 0; i < 1550; ++i) engine.Frame(0.02f);
    if (!scene->FindComponent<TimeDay>()->IsNight()) state.SkipWithError("no night after 31 s of walking");

    // The sequence's own releases are held back (a release creates, and may allocate): the ten are the scene's.
    struct NoReferences final : engine::FieldContext {
        [[nodiscard]] engine::SceneObject* FindObject(std::string_view) const override { return nullptr; }
        [[nodiscard]] engine::TemplateRef FindTemplate(std::string_view) const override { return {}; }
        [[nodiscard]] std::shared_ptr<engine::DataAsset> FindAsset(std::string_view) const override { return {}; }
        [[nodiscard]] std::string IdOf(const engine::SceneObject&) const override { return {}; }
    };
    SpawnerEntity& spawner = *scene->FindComponent<SpawnerEntity>();
    spawner.Type()->FindField("_timeSpawnEntity")->Write(spawner, 3600, NoReferences());
    auto model = std::dynamic_pointer_cast<ModelScream>(engine.Content().LoadAsset("ScareZombie"));
    const Position* spawn = scene->Find("SpawnEastAlong")->GetComponent<Position>();
    auto& factory = scene->GetContainer().Resolve<FactoryGameEntity>();
    auto topUp = [&] {
        while (scene->FindComponents<GameEntity>(false).size() < 10)
            ScareRelease::StartCreature(factory, model, spawn->Object(), *spawn, {}, {});
    };
    topUp();
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);

    std::vector<double> micros;
    micros.reserve(1 << 20);
    std::size_t counted = 0;
    std::size_t frames = 0;
    std::size_t steady = 0;
    for (auto _ : state) {
        const std::size_t before = engine::testing::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        engine.Frame(0.02f);
        const auto end = std::chrono::steady_clock::now();
        const std::size_t made = engine::testing::AllocationCount() - before;
        counted += made;
        ++frames;
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        const bool allRunning = scene->FindComponents<GameEntity>(false).size() == 10;
        if (allRunning) steady += made;
        if (!allRunning) {
            state.PauseTiming();
            topUp();
            state.ResumeTiming();
        }
    }
    bench::ReportPercentiles(state, micros, "us");
    state.counters["allocs_per_frame"] = static_cast<double>(counted) / static_cast<double>(frames);
    // Frames in which every creature ran on (none reclaimed, so none replaced).
    state.counters["allocs_steady"] = static_cast<double>(steady);
}
BENCHMARK(NightFrameWithTenCreatures)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace hush

BENCHMARK_MAIN();

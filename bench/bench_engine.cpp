// The engine core's hot paths: hook dispatch, events, tweens and content loading.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Tween.h"

namespace hush::engine {
namespace {

// The hook does next to nothing, so the measured time is the cost of reaching it.
class Stepper : public Component {
public:
    void FixedUpdate() override { _sum += 1; }

private:
    int _sum = 0;
};

// Gives the loader a number, a string and a vector to read; the scene document sets all three,
// with _speed at 5 inside its range of 0 to 100.
class Marker : public Component {
public:
    static void Register(ComponentType& type) {
        type.Field("_speed", &Marker::_speed).Range(0, 100);
        type.Field("_name", &Marker::_name);
        type.Field("_offset", &Marker::_offset);
    }

private:
    float _speed = 1.f;
    std::string _name;
    glm::vec3 _offset{};
};

class Partner : public Component {
public:
    static void Register(ComponentType& type) { type.Field("_other", &Partner::_other); }

private:
    Handle<SceneObject> _other;
};

void PhysicsStepDispatch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    engine.Scenes().Register("Bench", [count](Scene& scene) {
        for (int i = 0; i < count; ++i) scene.CreateObject("Stepper").AddComponent<Stepper>();
    });
    Scene& scene = engine.Scenes().LoadSceneNow("Bench");
    engine.Frame(0.02f);  // starts run, dispatch lists are built
    // Calls the scene directly rather than through Frame, which keeps the rest of a frame's work
    // out of the measurement.
    for (auto _ : state) scene.DispatchFixedUpdate();
    state.SetItemsProcessed(state.iterations() * count);
    // The flags turn the count into time / (count × iterations), in seconds: a pass of 50 µs over
    // 10000 components gives 5e-9.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(PhysicsStepDispatch)->Arg(10000);

void RaiseEventTenSubscribers(benchmark::State& state) {
    Event<int> event;
    int total = 0;
    std::vector<Subscription> subscriptions;
    // Each Raise(1) adds 10 to total. The subscriptions are declared last and so destroyed first,
    // while the event and total they refer to still exist.
    for (int i = 0; i < 10; ++i) subscriptions.push_back(event.Subscribe([&total](int value) { total += value; }));
    for (auto _ : state) {
        event.Raise(1);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(RaiseEventTenSubscribers);

void AdvanceThousandTweens(benchmark::State& state) {
    TweenManager tweens;
    // Sized once and never grown: the lambdas below keep references to the elements, which a
    // reallocation would leave dangling.
    std::vector<float> values(1000, 0.f);
    for (float& value : values) {
        // Long enough that none finishes while measured.
        tweens.To({}, [&value] { return value; }, [&value](float next) { value = next; }, 1.f, 1.0e9f);
    }
    for (auto _ : state) tweens.Update(1.f / 60.f, 1.f / 60.f);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(AdvanceThousandTweens)->Unit(benchmark::kMicrosecond);

nlohmann::json ThousandObjectScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i) {
        // The JSON library makes a braced list an object when every element is a pair led by a
        // string, otherwise an array; so position and components become arrays, and each component
        // an object.
        objects.push_back({{"id", "o" + std::to_string(i)},
                           {"name", "Object " + std::to_string(i)},
                           {"position", {i, 0, i % 7}},
                           {"components",
                            {{{"type", "Marker"}, {"_speed", 5}, {"_name", "m"}, {"_offset", {0, 1, 0}}},
                             {{"type", "Partner"}, {"_other", "o" + std::to_string((i + 1) % 1000)}},
                             {{"type", "Stepper"}}}}});
    }
    return {{"scene", "Bench"}, {"objects", objects}};
}

void LoadThousandObjectScene(benchmark::State& state) {
    Engine engine;
    // The document names its component types by these strings, so they are registered before the
    // first build.
    engine.Components().Register<Marker>("Marker");
    engine.Components().Register<Partner>("Partner");
    engine.Components().Register<Stepper>("Stepper");
    const nlohmann::json document = ThousandObjectScene();
    for (auto _ : state) {
        Scene scene(engine, "Bench", &engine.AppContainer());
        engine.Content().BuildScene(scene, document, "bench.json");
        scene.Compose();
        benchmark::DoNotOptimize(scene.ObjectCount());
        // Teardown is kept out of the time; the scene's destructor, which runs at the closing
        // brace, falls within it.
        state.PauseTiming();
        scene.Teardown();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadThousandObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

// The game's picture: a frame of the game scene at night (fog, the torch, ten creatures, the whole UI) drawn by the
// OpenGL renderer into a 1280 x 720 window, and the memory a run holds after five minutes of play. Runs on a virtual
// display of its own (Xvfb, Mesa's llvmpipe); LP_NUM_THREADS is 2 unless the environment says otherwise.
//
//   build/bench_render                          (the frame times are medians and 99th percentiles over 1200 frames)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "composition/GameRegistration.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/DataAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Button.h"
#include "engine/window/Window.h"
#include "night/TimeDay.h"
#include "platform/PlatformInstaller.h"
#include "platform/PlatformOptions.h"
#include "platform/android/PermissionMode.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "bench/OnADisplay.h"

namespace hush {
namespace {

constexpr float FrameTime = 1.f / 60.f;

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The game as the app runs it in its window: the desktop platform, the game's registration, "Game" opened and
// played (the settings window completed, the player walking), the night's look set, ten creatures about.
class NightScene {
public:
    NightScene() {
        std::string error;
        engine::WindowOptions options;
        options.Vsync = false;
        _window = engine::Window::Open(options, error);
        if (!_window) {
            _error = "no window: " + error;
            return;
        }
        engine::EngineOptions engineOptions;
        engineOptions.ContentRoot = HUSH_CONTENT_DIR;
        engineOptions.ScreenWidth = _window->DrawableSize().x;
        engineOptions.ScreenHeight = _window->DrawableSize().y;
        _engine = std::make_unique<engine::Engine>(engineOptions);
        _engine->SetRenderer(std::make_unique<engine::GlRenderer>(*_engine));
        platform::PlatformOptions platform;
        platform.Android.Permission = platform::PermissionMode::Granted;
        _engine->AddAppInstaller(std::make_unique<platform::PlatformInstaller>(platform, std::filesystem::path()));
        RegisterGame(*_engine);
        _engine->Content().RegisterScenes();
        _engine->StartAppContainer();
        _engine->Scenes().LoadSceneNow("Game");
        Frames(30);
        for (const char* button : {"HeadphonesPopupOkButton", "CompleteButton"}) {
            if (engine::SceneObject* object = _engine->ActiveScene()->Find(button)) {
                object->GetComponent<engine::Button>()->Press();
            }
            Frames(5);
        }
        _engine->AppContainer().Resolve<platform::OnScreenJoystick>("bench").SetScriptDirection(0.2f, 1.f);
        // The night's look, as the day clock leaves it once night has fallen.
        engine::RenderSettings& look = _engine->GetRenderSettings();
        look.Fog = true;
        look.FogDensity = TimeDay::NightFogDensity;
        look.FogColor = TimeDay::NightFogColor;
        look.Skybox.SetColor(engine::RenderSettings::SkyTint, TimeDay::NightSkyTint);
        AddCreatures(10);
        // As the app does before its first frame: what the loading freed goes back.
        ::malloc_trim(0);
    }

    [[nodiscard]] const std::string& Error() const { return _error; }

    // One turn of the loop as the app runs it in its window: the window's events, then Window::RunFrame (the update,
    // this one's 3D picture and UI lists, the last frame handed to the display, this one's UI drawn); seconds.
    double Frame() {
        const auto start = std::chrono::steady_clock::now();
        (void)_window->PumpEvents(_engine->GetInput(), _engine->GetScreen());
        MoveCreatures();
        (void)_window->RunFrame(*_engine, FrameTime);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

private:
    // A creature as the night's templates make them: a hunched body with a head, two eyes that catch the torch,
    // long arms and two legs (nine meshes).
    void AddCreatures(int count) {
        const auto skin = _engine->Content().LoadAsset("CreatureSkin");
        const auto eyes = _engine->Content().LoadAsset("CreatureEyes");
        engine::Scene& scene = *_engine->ActiveScene();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& creature = scene.CreateObject("Creature");
            const auto part = [&](const char* mesh, glm::vec3 size, glm::vec3 centre, const std::shared_ptr<engine::DataAsset>& material) {
                auto& renderer = creature.AddComponent<engine::MeshRenderer>();
                renderer.Mesh.Name = mesh;
                renderer.Size = size;
                renderer.Center = centre;
                renderer.Material = std::dynamic_pointer_cast<engine::Material>(material);
            };
            part("Capsule", {0.5f, 0.5f, 0.36f}, {0.f, 1.2f, 0.1f}, skin);
            part("Sphere", {0.36f, 0.42f, 0.36f}, {0.f, 1.85f, 0.3f}, skin);
            part("Sphere", {0.07f, 0.05f, 0.05f}, {-0.075f, 1.88f, 0.47f}, eyes);
            part("Sphere", {0.07f, 0.05f, 0.05f}, {0.075f, 1.88f, 0.47f}, eyes);
            part("Capsule", {0.09f, 0.62f, 0.09f}, {-0.33f, 0.95f, 0.2f}, skin);
            part("Capsule", {0.09f, 0.62f, 0.09f}, {0.33f, 0.95f, 0.2f}, skin);
            part("Capsule", {0.15f, 0.43f, 0.15f}, {-0.13f, 0.42f, 0.f}, skin);
            part("Capsule", {0.15f, 0.43f, 0.15f}, {0.13f, 0.42f, 0.f}, skin);
            _creatures.push_back(creature.GetHandle());
        }
    }

    // The ten about the player wherever the walk takes them: 6 to 18 m ahead across the view, each swaying and
    // facing the player, so that every measured frame draws all of them (placed in the world, they were behind the
    // walking player after the first few seconds).
    void MoveCreatures() {
        _clock += FrameTime;
        const engine::Camera* camera = _engine->Rendering().MainCamera();
        if (!camera) return;
        const engine::Transform& eye = camera->GetTransform();
        glm::vec3 forward = eye.Forward();
        forward.y = 0.f;
        forward = glm::length(forward) > 1e-3f ? glm::normalize(forward) : glm::vec3(0.f, 0.f, 1.f);
        const glm::vec3 right(forward.z, 0.f, -forward.x);
        const float heading = glm::degrees(std::atan2(forward.x, forward.z));
        for (std::size_t i = 0; i < _creatures.size(); ++i) {
            engine::SceneObject* creature = _creatures[i].Get();
            if (!creature) continue;
            const float lane = static_cast<float>(i) - 4.5f;
            const float ahead = 6.f + static_cast<float>(i % 5) * 3.f + std::sin(_clock * 0.7f + static_cast<float>(i));
            const float across = lane * 1.2f + std::sin(_clock + static_cast<float>(i)) * 0.6f;
            const glm::vec3 at = eye.Position() + forward * ahead + right * across;
            creature->GetTransform().SetPosition({at.x, 0.f, at.z});
            creature->GetTransform().SetEulerAngles({0.f, heading + 180.f + lane * 8.f, 0.f});
        }
    }

    std::unique_ptr<engine::Window> _window;
    std::unique_ptr<engine::Engine> _engine;
    std::vector<engine::Handle<engine::SceneObject>> _creatures;
    float _clock = 0.f;
    std::string _error;
};

void Percentiles(benchmark::State& state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double share) {
        return samples[std::min(samples.size() - 1,
                                static_cast<std::size_t>(share * static_cast<double>(samples.size())))];
    };
    state.counters["median_ms"] = at(0.5) * 1000.0;
    state.counters["p99_ms"] = at(0.99) * 1000.0;
    state.counters["frames"] = static_cast<double>(samples.size());
}

// A frame of the night scene, from the window's events to the picture handed to the display.
void NightFrame(benchmark::State& state) {
    NightScene scene;
    if (!scene.Error().empty()) {
        state.SkipWithError(scene.Error().c_str());
        return;
    }
    scene.Frames(120);
    std::vector<double> samples;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        const double seconds = scene.Frame();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    // All threads' processor time (the rasteriser's included) a frame: the work, whatever else the machine does.
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(samples.size());
    Percentiles(state, std::move(samples));
}
BENCHMARK(NightFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);

// Five minutes of play at 60 frames a second: the memory held after the first minute and after the fifth.
void FiveMinutesOfPlay(benchmark::State& state) {
    for (auto _ : state) {
        NightScene scene;
        if (!scene.Error().empty()) {
            state.SkipWithError(scene.Error().c_str());
            return;
        }
        state.counters["rss_start_MiB"] = ResidentMiB();
        double minuteOne = 0.0;
        for (int minute = 1; minute <= 5; ++minute) {
            scene.Frames(60 * 60);
            const double resident = ResidentMiB();
            state.counters["rss_" + std::to_string(minute) + "min_MiB"] = resident;
            if (minute == 1) minuteOne = resident;
            if (minute == 5) state.counters["growth_MiB"] = resident - minuteOne;
        }
    }
}
BENCHMARK(FiveMinutesOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hush

int main(int argc, char** argv) {
    // What the app does in its window: glibc keeps freed memory instead of trimming the heap every frame.
    ::mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    return hush::RunBenchmarksOnADisplay(argc, argv, "bench_render");
}

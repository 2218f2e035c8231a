// The microphone as a player meets it.
//  - PeakReading: the reading with no blind spot of one physics step at 48 kHz (960 new samples, the loudest of
//    the 960 windows of 64 that end on them), from the clip in place; it must stay under 2 us and not allocate.
//    PeakReadingWithTheStep adds the step's samples being written into the clip (the microphone's part of the
//    step), NewestWindowReading is the default reading (the newest 64 samples' mean) for comparison.
//  - DeviceRemovedToPause: the game scene in play on a simulated headset; each iteration unplugs it and runs
//    frames until the game is paused behind the popup. The counters give the frames that took (1: the frame that
//    hears of it, as SDL's device event reaches the window's loop at its start) and that frame's time; then the
//    headset is plugged back and the game goes on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "audio_input/LoudnessReading.h"
#include "bench/CountingAllocator.h"
#include "composition/GameRegistration.h"
#include "core/Game.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/ui/Button.h"
#include "platform/PlatformInstaller.h"

namespace hush {
namespace {

constexpr int Frequency = 48000;
constexpr int StepSamples = 960;
constexpr int Window = 64;

// Noise between -1 and 1, the same every run.
std::vector<float> Noise(std::size_t count) {
    std::vector<float> samples(count);
    unsigned state = 1;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
    }
    return samples;
}

// A 5 s clip that has recorded 10 s of noise, so that every reading runs over samples the loop has wrapped.
std::unique_ptr<engine::CaptureClip> RecordedClip() {
    auto clip = std::make_unique<engine::CaptureClip>(5 * Frequency, Frequency, true);
    engine::CaptureWriter(*clip).Write(Noise(10 * Frequency));
    return clip;
}

void PeakReading(benchmark::State& state) {
    const auto clip = RecordedClip();
    const std::uint64_t recorded = clip->RecordedCount();
    // Readings of successive steps across the whole clip, wraps included.
    std::uint64_t to = recorded - static_cast<std::uint64_t>(clip->Samples()) + Window + StepSamples;
    const std::size_t before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PeakWindowMean(*clip, to - StepSamples, to, Window));
        to = to + StepSamples > recorded ? recorded - static_cast<std::uint64_t>(clip->Samples()) + Window + StepSamples
                                         : to + StepSamples;
    }
    state.counters["allocations_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.counters["samples_per_step"] = StepSamples;
}
BENCHMARK(PeakReading)->Unit(benchmark::kNanosecond);

void PeakReadingWithTheStep(benchmark::State& state) {
    const auto clip = RecordedClip();
    const std::vector<float> step = Noise(StepSamples);
    const std::size_t before = bench::Allocations();
    for (auto _ : state) {
        const std::uint64_t from = clip->RecordedCount();
        engine::CaptureWriter(*clip).Write(step);
        benchmark::DoNotOptimize(PeakWindowMean(*clip, from, clip->RecordedCount(), Window));
    }
    state.counters["allocations_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(PeakReadingWithTheStep)->Unit(benchmark::kNanosecond);

void NewestWindowReading(benchmark::State& state) {
    const auto clip = RecordedClip();
    std::array<float, Window> window{};
    int position = Window;
    for (auto _ : state) {
        clip->GetData(window, position - Window);
        float sum = 0.f;
        for (const float sample : window) sum += std::fabs(sample);
        benchmark::DoNotOptimize(sum / Window);
        position = (position + StepSamples) % clip->Samples() + Window;
    }
}
BENCHMARK(NewestWindowReading)->Unit(benchmark::kNanosecond);

void DeviceRemovedToPause(benchmark::State& state) {
    engine::EngineOptions options;
    options.ContentRoot = HUSH_CONTENT_DIR;
    engine::Engine engine(options);
    engine.GetMicrophone().SetBackend(engine::MakeMicrophoneBackend("synth:0.05@0", engine.Log(), {"Headset"}));
    engine.AddAppInstaller(
        std::make_unique<platform::PlatformInstaller>(platform::PlatformOptions{}, std::filesystem::path()));
    RegisterGame(engine);
    engine.Content().RegisterScenes();
    engine.StartAppContainer();
    engine::Scene* scene = &engine.Scenes().LoadSceneNow("Game");
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    const auto press = [&](const char* name) {
        scene->Find(name, true)->GetComponent<engine::Button>()->Press();
        engine.Frame(0.02f);
    };
    press("CompleteButton");
    Game& game = *scene->FindComponent<Game>();
    engine::SceneObject& popup = *scene->Find("MicrophoneLostPopup", true);
    engine::MicrophoneFaults& faults = *engine.GetMicrophone().Backend().Faults();
    if (game.IsPause()) state.SkipWithError("the game did not start");

    std::vector<double> micros;
    int mostFrames = 0;
    for (auto _ : state) {
        faults.Inject(engine::MicrophoneFault::Unplug, "Headset");
        int frames = 0;
        double frameMicros = 0.0;
        while (!(game.IsPause() && popup.ActiveInHierarchy()) && frames < 100) {
            const auto start = std::chrono::steady_clock::now();
            engine.Frame(0.02f);
            frameMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            ++frames;
        }
        mostFrames = std::max(mostFrames, frames);
        micros.push_back(frameMicros);
        state.PauseTiming();
        faults.Inject(engine::MicrophoneFault::Plug, "Headset");
        for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
        press("MicrophoneLostContinueButton");
        if (game.IsPause()) state.SkipWithError("the game did not go on");
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    state.counters["most_frames"] = mostFrames;
    state.counters["median_frame_us"] = micros[micros.size() / 2];
}
BENCHMARK(DeviceRemovedToPause)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace hush

BENCHMARK_MAIN();

// The sound output and the echo canceller.
//  - MixSixteenSources: one 10 ms block of the mix of 16 playing sources, half of them 3D around the listener,
//    rendered and written (the frame's whole audio work: voices synced, block rendered, positions moved on).
//  - CaptureAndCancel: one 20 ms physics step of a loopback recording through the echo canceller, with the
//    step's reference pushed; its share of one core is counter core_percent.
//  - SirenErle: echo return loss enhancement on the siren played into a loopback room (40 ms, gain 1), measured
//    over the 2 s that follow 2 s of convergence, in dB.
//  - OutputLatency: a source started in a frame to the device taking its first sample from the ring, with SDL's
//    disk driver and 256-frame device buffers, frames at 60 Hz in real time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/microphone/LoopbackMicrophone.h"
#include "engine/microphone/Microphone.h"

namespace hush::engine {
namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / ("hush-bench-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

EngineOptions WithContent() {
    EngineOptions options;
    options.ContentRoot = HUSH_CONTENT_DIR;
    return options;
}

std::shared_ptr<AudioClip> GameSound(Engine& engine, const char* name) {
    return std::dynamic_pointer_cast<AudioClip>(engine.Content().LoadAsset(name));
}

void MixSixteenSources(benchmark::State& state) {
    Engine engine(WithContent());
    engine.Audio().OutputToFile(BenchFolder() / "sixteen.wav");
    const char* names[] = {"Siren", "CreatureRun", "ZombieGroan", "Footsteps", "WindBackground", "CreatureScream"};
    engine.Scenes().Register("Mix", [&](Scene& scene) {
        scene.CreateObject("Ears").AddComponent<AudioListener>();
        for (int i = 0; i < 16; ++i) {
            SceneObject& object = scene.CreateObject("Source " + std::to_string(i));
            const float angle = static_cast<float>(i) * 0.7f;
            object.GetTransform().SetLocalPosition({6.f * std::cos(angle), 0.f, 6.f * std::sin(angle)});
            AudioSource& source = object.AddComponent<AudioSource>();
            source.SetClip(GameSound(engine, names[i % 6]));
            source.SetLoop(true);
            source.SetSpatial(i % 2 == 0);
            source.SetVolume(0.3f);
        }
    });
    engine.Scenes().LoadSceneNow("Mix");
    for (int i = 0; i < 10; ++i) engine.Audio().Update(0.01f, 0.01f);
    for (auto _ : state) engine.Audio().Update(0.01f, 0.01f);
    state.counters["playing"] = static_cast<double>(engine.Audio().PlayingCount());
    engine.Audio().OutputToNothing();
}
BENCHMARK(MixSixteenSources)->Unit(benchmark::kMicrosecond);

// The siren (or noise) played through a loopback room into a canceller; the step's reference pushed as the
// mix renders it.
struct LoopbackRoom {
    Engine engine{WithContent()};
    std::shared_ptr<CaptureClip> clip;
    std::shared_ptr<AudioClip> sound;
    std::size_t at = 0;
    std::vector<float> block = std::vector<float>(AudioSystem::BlockFrames);

    explicit LoopbackRoom(bool cancel) {
        engine.GetMicrophone().SetBackend(std::make_unique<LoopbackMicrophoneBackend>(ParseLoopbackPath("40,1")));
        engine.GetMicrophone().SetEchoCancellation(cancel);
        engine.GetMicrophone().SetOutputLive(true);
        clip = engine.GetMicrophone().Start("", true, 5, AudioSystem::Frequency);
        sound = GameSound(engine, "Siren");
    }
    // One 20 ms step: the microphone pulled, then the two blocks of the mix the frame renders.
    void Step() {
        engine.GetMicrophone().Advance(0.02f);
        for (int b = 0; b < 2; ++b) {
            const std::vector<float>& samples = sound->Samples();
            for (float& sample : block) {
                sample = samples[at] * 0.7f;
                at = (at + 1) % samples.size();
            }
            engine.GetMicrophone().PushOutputMix(block, AudioSystem::Frequency, 0);
        }
    }
    // Energy of the last `seconds` of the recording.
    double Energy(double seconds) const {
        const int count = static_cast<int>(seconds * AudioSystem::Frequency);
        std::vector<float> tail(static_cast<std::size_t>(count));
        clip->GetData(tail, engine.GetMicrophone().GetPosition("") - count);
        double sum = 0.0;
        for (const float sample : tail) sum += static_cast<double>(sample) * sample;
        return sum;
    }
};

void CaptureAndCancel(benchmark::State& state) {
    LoopbackRoom room(true);
    for (int i = 0; i < 50; ++i) room.Step();
    const auto began = Clock::now();
    for (auto _ : state) room.Step();
    const double perStep =
        std::chrono::duration<double>(Clock::now() - began).count() / static_cast<double>(state.iterations());
    state.counters["core_percent"] = perStep / 0.02 * 100.0;
}
BENCHMARK(CaptureAndCancel)->Unit(benchmark::kMicrosecond);

void SirenErle(benchmark::State& state) {
    double erle = 0.0;
    for (auto _ : state) {
        LoopbackRoom plain(false);
        LoopbackRoom cancelled(true);
        for (int i = 0; i < 200; ++i) {  // 4 s: 2 to converge, 2 measured
            plain.Step();
            cancelled.Step();
        }
        erle = 10.0 * std::log10(plain.Energy(2.0) / cancelled.Energy(2.0));
    }
    state.counters["erle_db"] = erle;
    std::printf("SirenErle: %.1f dB after 2 s of convergence\n", erle);
}
BENCHMARK(SirenErle)->Iterations(1)->Unit(benchmark::kMillisecond);

void OutputLatency(benchmark::State& state) {
    const auto folder = BenchFolder();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder / "playback.raw").c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");
    Engine engine(WithContent());
    engine.Audio().OutputToDevice(MakeSdlOutputDevice(), 256);
    const IAudioOutputDevice* device = engine.Audio().Device();
    if (!engine.Audio().IsRendering() || !device) {
        state.SkipWithError("SDL's disk audio driver did not open");
        return;
    }
    AudioSource* source = nullptr;
    engine.Scenes().Register("Latency", [&](Scene& scene) {
        source = &scene.CreateObject("Speaker").AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetClip(AudioClip::FromSamples("click", std::vector<float>(441, 0.5f), AudioSystem::Frequency));
    });
    engine.Scenes().LoadSceneNow("Latency");
    constexpr auto frame = std::chrono::microseconds(16667);
    auto last = Clock::now();
    auto next = last + frame;
    // A frame in real time; `play` starts the source inside it, before the audio's turn, as a hook would.
    const auto runFrame = [&](bool play = false) {
        std::this_thread::sleep_until(next);
        next += frame;
        const auto now = Clock::now();
        if (play) source->Play();
        engine.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
        return now;
    };
    for (int i = 0; i < 30; ++i) runFrame();
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int run = 0; run < 20; ++run) {
            for (int i = 0; i < 7 + run % 5; ++i) runFrame();
            // The source sounds from the first frame of the next block the mix renders.
            const std::uint64_t first = engine.Audio().RenderedFrames();
            std::atomic<bool> stop{false};
            Clock::time_point leftAt{};
            std::thread watcher([&] {
                while (!stop.load()) {
                    if (device->TakenFrames() > first) {
                        leftAt = Clock::now();
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            });
            const auto startedAt = runFrame(true);
            for (int i = 0; i < 6; ++i) runFrame();
            stop.store(true);
            watcher.join();
            source->Stop();
            if (leftAt == Clock::time_point{}) {
                state.SkipWithError("the sound never left the ring");
                return;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(leftAt - startedAt).count());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["max_ms"] = latencies.back();
    std::printf("OutputLatency with 256-frame buffers: median %.1f ms, max %.1f ms\n", latencies[latencies.size() / 2],
                latencies.back());
    engine.Audio().OutputToNothing();
    std::filesystem::remove_all(folder);
}
BENCHMARK(OutputLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

// The microphone's hot path and its latency.
//  - LoudnessReading: what the game does on every physics step (position, a 64-sample window, the mean of its
//    absolute values); it must not allocate.
//  - MicrophoneStep: one step of a synthetic recording (882 samples generated into the clip).
//  - SdlCaptureLatency: the real SDL capture path with SDL's disk audio driver fed a file that is silent, then
//    loud. From the first loud sample to the physics step in which the 64-sample window first exceeds the
//    threshold, in milliseconds, over several runs; to compare with one physics step plus one device buffer.
//    The third argument 1 runs it with echo cancellation on and the game's sound rendered for SDL's output
//    device (the disk driver too), as a run with a window does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/SdlMicrophone.h"
#include "engine/microphone/SynthMicrophone.h"

namespace hush::engine {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Frequency = 44100;
constexpr int Window = 64;

// The game's reading: 0 until a whole window lies behind the position; the window never wraps.
float ReadLoudness(const Microphone& microphone, const CaptureClip& clip, std::array<float, Window>& window) {
    const int position = microphone.GetPosition(microphone.Devices().front());
    const int start = position - Window;
    if (start < 0) return 0.f;
    clip.GetData(window, start);
    float sum = 0.f;
    for (const float sample : window) sum += sample < 0.f ? -sample : sample;
    return sum / Window;
}

void LoudnessReading(benchmark::State& state) {
    Engine engine;
    Microphone& microphone = engine.GetMicrophone();
    microphone.SetBackend(std::make_unique<SynthMicrophoneBackend>(ParseSynthScript("0.3@0")));
    const auto clip = microphone.Start("", true, 5, Frequency);
    for (int i = 0; i < 50; ++i) microphone.Advance(0.02f);
    std::array<float, Window> window{};
    const std::size_t before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(ReadLoudness(microphone, *clip, window));
    state.counters["allocations_per_reading"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(LoudnessReading);

void MicrophoneStep(benchmark::State& state) {
    Engine engine;
    Microphone& microphone = engine.GetMicrophone();
    microphone.SetBackend(std::make_unique<SynthMicrophoneBackend>(ParseSynthScript("0.3@0,0.6@100")));
    const auto clip = microphone.Start("", true, 5, Frequency);
    microphone.Advance(0.02f);
    const std::size_t before = bench::Allocations();
    for (auto _ : state) microphone.Advance(0.02f);
    state.counters["allocations_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 882);
}
BENCHMARK(MicrophoneStep);

// Reads the loudness in every physics step, as the game's handler does, and notes the first step above the
// threshold.
class LoudnessProbe final : public Component {
public:
    void Arm(std::shared_ptr<CaptureClip> clip) {
        _clip = std::move(clip);
        Decided = false;
    }
    void FixedUpdate() override {
        if (!_clip || Decided) return;
        if (ReadLoudness(GetEngine().GetMicrophone(), *_clip, _window) > Threshold) {
            Decided = true;
            DecidedAt = Clock::now();
            RecordedAtDecision = _clip->RecordedCount();
        }
    }

    static constexpr float Threshold = 0.25f;
    bool Decided = false;
    Clock::time_point DecidedAt;
    std::uint64_t RecordedAtDecision = 0;

private:
    std::shared_ptr<CaptureClip> _clip;
    std::array<float, Window> _window{};
};

void WriteRaw(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// Arguments: device buffer in samples, frame time in microseconds, echo cancellation.
void SdlCaptureLatency(benchmark::State& state) {
    const int buffer = static_cast<int>(state.range(0));
    const auto frame = std::chrono::microseconds(state.range(1));
    const bool cancel = state.range(2) != 0;
    constexpr int runs = 20;
    const auto folder = std::filesystem::temp_directory_path() / ("hush-bench-mic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder / "playback.raw").c_str(), 1);
    // The driver's own pause per buffer is buffer × 1000 / frequency ms, cut to whole milliseconds; left alone.
    ::unsetenv("SDL_DISKAUDIODELAY");

    Engine engine;
    LoudnessProbe* probe = nullptr;
    engine.Scenes().Register("Latency",
                             [&](Scene& scene) { probe = &scene.CreateObject("Probe").AddComponent<LoudnessProbe>(); });
    engine.Scenes().LoadSceneNow("Latency");
    auto owned = std::make_unique<SdlMicrophoneBackend>(engine.Log(), SdlMicrophoneOptions{.BufferSamples = buffer});
    SdlMicrophoneBackend& backend = *owned;
    if (!backend.IsAvailable() || backend.Devices().empty()) {
        state.SkipWithError("SDL's disk audio driver is not available");
        return;
    }
    Microphone& microphone = engine.GetMicrophone();
    microphone.SetBackend(std::move(owned));
    if (cancel) {
        engine.Audio().OutputToDevice(MakeSdlOutputDevice(), buffer);
        microphone.SetEchoCancellation(true);
    }

    std::mt19937 random(7);
    std::vector<double> latencies;  // first loud sample, in the device's time, to the deciding step
    std::vector<double> audioPast;  // audio recorded after the first loud sample by the deciding step
    int lateWatches = 0;            // runs whose watcher saw the arrival only after the decision (counted as no wait)
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            // Silence of 0.1 s plus up to two steps, so the onset falls anywhere in a step and in a buffer.
            const auto loudAt = static_cast<std::uint64_t>(Frequency * 0.1 + random() % (2 * 882));
            std::vector<float> input(loudAt, 0.f);
            for (int i = 0; i < Frequency / 2; ++i) input.push_back(i % 2 == 0 ? 0.5f : -0.5f);
            const auto path = folder / ("input" + std::to_string(run) + ".raw");
            WriteRaw(path, input);
            ::setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);

            const std::uint64_t base = backend.DeliveredSampleCount();
            // Set only when the probe gave up: once the probe has decided, the buffer it read has been delivered,
            // so the watcher is left to see it rather than being stopped before it looks again.
            std::atomic<bool> stop{false};
            Clock::time_point arrivedAt{};
            std::uint64_t deliveredAtArrival = 0;
            // Watches the audio thread's deliveries, to know when the buffer with the first loud sample came.
            std::thread watcher([&] {
                while (!stop.load()) {
                    const std::uint64_t delivered = backend.DeliveredSampleCount() - base;
                    if (delivered > loudAt) {
                        arrivedAt = Clock::now();
                        deliveredAtArrival = delivered;
                        return;
                    }
                    std::this_thread::yield();
                }
            });
            probe->Arm(microphone.Start("", true, 5, Frequency));
            auto last = Clock::now();
            auto next = last + frame;
            const auto giveUp = last + std::chrono::seconds(3);
            while (!probe->Decided && Clock::now() < giveUp) {
                std::this_thread::sleep_until(next);
                next += frame;
                const auto now = Clock::now();
                engine.Frame(std::chrono::duration<float>(now - last).count());
                last = now;
            }
            if (!probe->Decided) stop.store(true);
            watcher.join();
            microphone.End("");
            if (!probe->Decided) {
                state.SkipWithError("the loud part was never detected within 3 s");
                return;
            }
            if (deliveredAtArrival == 0) {
                state.SkipWithError("the probe decided on a buffer the watcher never saw delivered");
                return;
            }
            // The watcher may be descheduled past the decision; the buffer came before it all the same.
            if (arrivedAt > probe->DecidedAt) {
                arrivedAt = probe->DecidedAt;
                ++lateWatches;
            }
            // The buffer's last sample was captured as it was handed over; the first loud one that much earlier.
            const double bufferedMs = static_cast<double>(deliveredAtArrival - loudAt) * 1000.0 / Frequency;
            const double waitedMs = std::chrono::duration<double, std::milli>(probe->DecidedAt - arrivedAt).count();
            latencies.push_back(bufferedMs + waitedMs);
            audioPast.push_back(static_cast<double>(probe->RecordedAtDecision - loudAt) * 1000.0 / Frequency);
        }
    }
    std::filesystem::remove_all(folder);

    const double stepMs = 20.0;
    const double bufferMs = buffer * 1000.0 / Frequency;
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p90_ms"] = Percentile(latencies, 0.9);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["min_ms"] = Percentile(latencies, 0.0);
    state.counters["target_ms"] = stepMs + bufferMs;
    state.counters["audio_past_onset_median_ms"] = Percentile(audioPast, 0.5);
    state.counters["late_watches"] = lateWatches;
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "SdlCaptureLatency buffer %d (%.1f ms), frames of %.2f ms, cancellation %s: onset to deciding step, ms:",
        buffer, bufferMs, static_cast<double>(frame.count()) / 1000.0, cancel ? "on" : "off");
    for (const double latency : latencies) std::printf(" %.1f", latency);
    std::printf("\n  median %.1f, p90 %.1f, max %.1f; one step plus one buffer = %.1f ms\n", Percentile(latencies, 0.5),
                Percentile(latencies, 0.9), Percentile(latencies, 1.0), stepMs + bufferMs);
}
BENCHMARK(SdlCaptureLatency)
    ->Args({256, 20000, 0})
    ->Args({256, 16667, 0})
    ->Args({512, 20000, 0})
    ->Args({256, 16667, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace hush::engine

BENCHMARK_MAIN();

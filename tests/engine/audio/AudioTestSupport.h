#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFile.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestFolder.h"

namespace hush::engine::testing {

// A fresh folder for the running test; tests of several processes run at once.
inline std::filesystem::path AudioTestFolder() { return FreshTestFolder("hush-audio-"); }

// A mono sine clip at the mix's rate.
inline std::shared_ptr<AudioClip> Tone(double hertz, float seconds, float amplitude = 0.5f) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * AudioSystem::Frequency));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) /
                                                             AudioSystem::Frequency));
    }
    return AudioClip::FromSamples("tone", std::move(samples), AudioSystem::Frequency);
}

// Root mean square of a stretch of one channel of interleaved samples, in seconds.
inline double Rms(const DecodedSound& sound, double from, double to, int channel = 0) {
    const auto begin = static_cast<std::size_t>(from * sound.Frequency);
    const auto end = std::min(static_cast<std::size_t>(to * sound.Frequency), sound.Frames());
    double sum = 0.0;
    for (std::size_t frame = begin; frame < end; ++frame) {
        const double sample =
            sound.Samples[frame * static_cast<std::size_t>(sound.Channels) + static_cast<std::size_t>(channel)];
        sum += sample * sample;
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

// Rising zero crossings per second of one channel over a stretch: the pitch of a pure tone.
inline double Hertz(const DecodedSound& sound, double from, double to, int channel = 0) {
    const auto begin = static_cast<std::size_t>(from * sound.Frequency);
    const auto end = std::min(static_cast<std::size_t>(to * sound.Frequency), sound.Frames());
    int crossings = 0;
    const auto at = [&](std::size_t frame) {
        return sound.Samples[frame * static_cast<std::size_t>(sound.Channels) + static_cast<std::size_t>(channel)];
    };
    for (std::size_t frame = begin + 1; frame < end; ++frame) crossings += at(frame - 1) < 0.f && at(frame) >= 0.f;
    return crossings / (to - from);
}

// An engine whose sound goes to a WAV file, with a listener at the origin facing +Z and one source.
struct HeardScene {
    std::filesystem::path File;
    Engine engine;
    SceneObject* ears = nullptr;
    SceneObject* speaker = nullptr;
    AudioSource* source = nullptr;

    // Scenes alive at once in one test need files of their own names.
    explicit HeardScene(std::shared_ptr<AudioClip> clip, glm::vec3 at = {0.f, 0.f, 0.f}, const char* name = "mix")
        : File(std::filesystem::path(::testing::TempDir()) /
               ("hush-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name + ".wav")) {
        engine.Audio().OutputToFile(File);
        LoadCodeScene(engine, "Heard", [&](Scene& scene) {
            ears = &scene.CreateObject("Ears");
            ears->AddComponent<AudioListener>();
            speaker = &scene.CreateObject("Speaker");
            speaker->GetTransform().SetLocalPosition(at);
            source = &speaker->AddComponent<AudioSource>();
            source->SetPlayOnAwake(false);
            source->SetClip(std::move(clip));
        });
    }

    void Frames(int count, float seconds = 1.f / 60.f) {
        for (int i = 0; i < count; ++i) engine.Frame(seconds);
    }

    // Ends the output and reads what was written.
    DecodedSound Heard() {
        engine.Audio().OutputToNothing();
        DecodedSound sound = ReadSoundFile(File);
        std::filesystem::remove(File);
        return sound;
    }
};

}  // namespace hush::engine::testing

#pragma once

#include <string>
#include <vector>

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/LaunchOptions.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "tests/support/ScriptedAndroid.h"

namespace hush::testing {

// One info without a scene, over scripted permissions and a scripted settings page, with a microphone that plays
// 0.3, listed under `devices` (its own name when none are given). What the run and the player chose is set by
// each test before the capture starts.
struct InfoRig {
    explicit InfoRig(bool granted, std::vector<std::string> devices = {}) {
        engine.Log().AddSink(log);
        engine.GetMicrophone().SetBackend(
            engine::MakeMicrophoneBackend("synth:0.3@0", engine.Log(), std::move(devices)));
        if (granted) permissions.Granted.emplace(platform::RecordAudioPermission);
    }
    ~InfoRig() { engine.Log().RemoveSink(log); }

    [[nodiscard]] int Warnings() const {
        int count = 0;
        for (const auto& line : log.Lines) count += line.Level == engine::LogLevel::Warning ? 1 : 0;
        return count;
    }

    engine::MemoryLogSink log;
    engine::Engine engine;
    ScriptedPermissions permissions;
    ScriptedAppSettings settings;
    MicrophoneSessionFlags session;
    LaunchOptions launch;
    MicrophoneLoudnessInfo info{engine.GetMicrophone(), permissions,    settings, session,
                                engine.Log(),           engine.Prefs(), launch};
};

}  // namespace hush::testing

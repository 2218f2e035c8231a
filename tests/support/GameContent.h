#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/MicrophoneLoudnessInfo.h"
#include "composition/GameRegistration.h"
#include "core/Game.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/ui/Button.h"
#include "tests/support/FakeSdks.h"

namespace hush::testing {

// The game's own "Game" scene from content/, over fake SDKs and the desktop's Android stand-ins, with a scripted
// microphone. Tests set the permission mode and the microphone before Start().
class GameContent : public ::testing::Test {
protected:
    GameContent() : engine(Options()) {
        engine.Log().AddSink(log);
        auto platform = std::make_unique<FakePlatformInstaller>(analytics, ads);
        platformInstaller = platform.get();
        engine.AddAppInstaller(std::move(platform));
        RegisterGame(engine);
        engine.Content().RegisterScenes();
    }

    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.ContentRoot = HUSH_CONTENT_DIR;
        return options;
    }

    // Opens "Game" as a run started in it, with the microphone named as --mic names it (none, synth:...), listed
    // under `devices` as --mic-devices lists it.
    void Start(const std::string& microphone = "none", std::vector<std::string> devices = {}) {
        engine.GetMicrophone().SetBackend(engine::MakeMicrophoneBackend(microphone, engine.Log(), std::move(devices)));
        engine.Scenes().LoadSceneNow("Game");
        analytics.Complete(platform::DependencyStatus::Available);
        Frames(1);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(0.02f);
    }
    // A player's press: delivered at the start of the next frame.
    void Click(const std::string& name) {
        engine::SceneObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->ActiveInHierarchy()) << name << " is not shown";
        object->GetComponent<engine::Button>()->Press();
    }

    [[nodiscard]] engine::SceneObject* Find(const std::string& name) const {
        return engine.ActiveScene()->Find(name, true);
    }
    [[nodiscard]] bool Shown(const std::string& name) const {
        const engine::SceneObject* object = Find(name);
        return object && object->ActiveInHierarchy();
    }
    [[nodiscard]] Game& TheGame() const { return *engine.ActiveScene()->FindComponent<Game>(); }
    [[nodiscard]] MicrophoneLoudnessHandler& Handler() const {
        return *engine.ActiveScene()->FindComponent<MicrophoneLoudnessHandler>();
    }
    [[nodiscard]] MicrophoneLoudnessInfo& Info() const { return *Handler().Info(); }
    [[nodiscard]] int Count(const std::string& text) const {
        int count = 0;
        for (const auto& line : log.Lines) count += line.Text == text ? 1 : 0;
        return count;
    }

    engine::MemoryLogSink log;
    FakeAnalyticsSdk analytics;
    FakeAdsSdk ads;
    FakePlatformInstaller* platformInstaller = nullptr;
    engine::Engine engine;
};

}  // namespace hush::testing

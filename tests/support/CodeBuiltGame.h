#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Game.h"
#include "composition/GameInstaller.h"
#include "composition/GameRegistration.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "core/IDie.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "player/Player.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "tests/support/FakeSdks.h"

namespace hush::testing {

// A player with a body and nothing else, bound by `installer`: what a game scene needs at the least.
inline Player& AddBarePlayer(engine::Scene& scene, GameInstaller& installer) {
    // The loudness handler comes with it: the lose handler keeps one.
    installer._microphoneHandler =
        scene.CreateObject("MicrophoneLoudnessHandler").AddComponent<MicrophoneLoudnessHandler>().HandleAs<MicrophoneLoudnessHandler>();
    engine::SceneObject& body = scene.CreateObject("Player");
    body.AddComponent<engine::RigidBody>().SetUseGravity(false);
    body.AddComponent<engine::CapsuleCollider>();
    body.AddComponent<engine::AudioSource>();
    Player& player = body.AddComponent<Player>();
    installer._player = player.HandleAs<Player>();
    return player;
}

// The app over fake SDKs: the app-wide services, a code-built "Boot" and a code-built "Game" with the
// installer, the hub and a bare player (a body, no level). Tests add to the game scene through `BuildGame`.
class CodeBuiltGame : public ::testing::Test {
protected:
    CodeBuiltGame() {
        engine.Log().AddSink(log);
        analytics.OnSent = [this](std::string_view name) { journal.push_back("sdk:" + std::string(name)); };
        engine.AddAppInstaller(std::make_unique<FakePlatformInstaller>(analytics, ads));
        RegisterGame(engine);
        engine.Scenes().Register("Boot", [](engine::Scene&) {});
        engine.Scenes().Register("Game", [this](engine::Scene& scene) {
            journal.push_back("build:Game");
            AddBarePlayer(scene, scene.CreateObject("Installer").AddComponent<GameInstaller>());
            scene.CreateObject("Game").AddComponent<Game>();
            if (BuildGame) BuildGame(scene);
        });
        _sceneLoaded = engine.Scenes().SceneLoaded.Subscribe(this, &CodeBuiltGame::OnSceneLoaded);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(1.f / 60.f);
    }

    // Boots into "Game" with the analytics check succeeding.
    void BootIntoGame() {
        engine.Scenes().LoadSceneNow("Boot");
        analytics.Complete(platform::DependencyStatus::Available);
        Frames(3);
        ASSERT_EQ(ActiveName(), "Game");
    }

    [[nodiscard]] std::string ActiveName() const {
        return engine.ActiveScene() ? engine.ActiveScene()->Name() : std::string();
    }
    [[nodiscard]] Game& TheGame() const { return *engine.ActiveScene()->FindComponent<Game>(); }
    [[nodiscard]] Player& ThePlayer() const { return *engine.ActiveScene()->FindComponent<Player>(); }
    [[nodiscard]] std::vector<std::string> Texts() const { return log.Texts(); }

    void OnSceneLoaded(engine::Scene& scene) { journal.push_back("loaded:" + scene.Name()); }

    engine::MemoryLogSink log;  // outlives the engine, whose teardown still logs
    std::vector<std::string> journal;
    FakeAnalyticsSdk analytics;
    FakeAdsSdk ads;
    std::function<void(engine::Scene&)> BuildGame;
    engine::Subscription _sceneLoaded;
    engine::Engine engine;
};

}  // namespace hush::testing

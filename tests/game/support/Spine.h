#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/GameInstaller.h"
#include "core/GameRegistration.h"
#include "core/IDie.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "tests/game/support/FakeSdks.h"

namespace hush::testing {

// A mortal that counts what happens to it.
class TestMortal final : public engine::Component, public IDie {
public:
    void Die() override { Journal.push_back("Die"); }
    void ExtraLife() override { Journal.push_back("ExtraLife"); }
    std::vector<std::string> Journal;
};

// Binds the scene's test mortal where the game scene binds its player.
class MortalInstaller final : public engine::Component, public engine::IInstaller {
public:
    void InstallBindings(engine::Container& container) override {
        if (auto* mortal = Object().GetScene().FindComponent<TestMortal>()) {
            container.Bind<IDie>().FromInstance(*mortal);
        }
    }
};

// The app's spine over fake SDKs: the app-wide services, a code-built "Boot" and a code-built "Game" with the
// installer, the hub and a test mortal. Tests add to the game scene through `BuildGame`.
class Spine : public ::testing::Test {
protected:
    Spine() {
        engine.Log().AddSink(log);
        analytics.OnSent = [this](std::string_view name) { journal.push_back("sdk:" + std::string(name)); };
        engine.AddAppInstaller(std::make_unique<FakePlatformInstaller>(analytics, ads));
        RegisterGame(engine);
        engine.Scenes().Register("Boot", [](engine::Scene&) {});
        engine.Scenes().Register("Game", [this](engine::Scene& scene) {
            journal.push_back("build:Game");
            scene.CreateObject("Installer").AddComponent<GameInstaller>();
            engine::SceneObject& mortal = scene.CreateObject("Mortal");
            mortal.AddComponent<MortalInstaller>();
            mortal.AddComponent<TestMortal>();
            scene.CreateObject("Game").AddComponent<Game>();
            if (BuildGame) BuildGame(scene);
        });
        engine.Scenes().SceneLoaded.Add(this, &Spine::OnSceneLoaded);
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
    [[nodiscard]] TestMortal& Mortal() const { return *engine.ActiveScene()->FindComponent<TestMortal>(); }
    [[nodiscard]] std::vector<std::string> Texts() const { return log.Texts(); }

    void OnSceneLoaded(engine::Scene& scene) { journal.push_back("loaded:" + scene.Name()); }

    engine::MemoryLogSink log;  // outlives the engine, whose teardown still logs
    std::vector<std::string> journal;
    FakeAnalyticsSdk analytics;
    FakeAdsSdk ads;
    std::function<void(engine::Scene&)> BuildGame;
    engine::Engine engine;
};

}  // namespace hush::testing

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "core/IPauseProvider.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "platform/joystick/DesktopStick.h"
#include "platform/joystick/IJoystick.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "player/CameraController.h"
#include "player/Player.h"

namespace hush::testing {

// The scene's pause flag, set by hand.
class TestPause final : public IPauseProvider {
public:
    void PauseGame() override { _isPause = true; }
    void UnPauseGame() override { _isPause = false; }
    [[nodiscard]] bool IsPause() const override { return _isPause; }

private:
    bool _isPause = false;
};

// Binds what the game scene's installer and the app-wide container give the player: the pause and the stick.
class PlayerBindings final : public engine::Component, public engine::IInstaller {
public:
    PlayerBindings(IPauseProvider& pause, platform::IJoystick& stick) : _pause(pause), _stick(stick) {}
    void InstallBindings(engine::Container& container) override {
        container.Bind<IPauseProvider>().FromInstance(_pause);
        container.Bind<platform::IJoystick>().FromInstance(_stick);
    }

private:
    IPauseProvider& _pause;
    platform::IJoystick& _stick;
};

// The player as the game scene has it, over real physics: a capsule body (radius 0.4, height 1.8, friction 0)
// standing on a static floor, its walking sound, a disabled death animator, the camera child 0.8 above the body's
// centre with the touch look, and the duck button's two icons. The stick is the desktop's: the on-screen stick
// (a finger on the left half, or SetScriptDirection) over the two axes. Every Step() is one 0.02 s physics step.
class PlayerScene : public ::testing::Test {
protected:
    static constexpr float Step = 0.02f;
    static constexpr float CameraHeight = 0.8f;
    static constexpr float StandingSpeed = 4.f;
    static constexpr float DuckSpeed = 1.f;

    PlayerScene() { engine.Log().AddSink(log); }
    // The scene goes first: its player holds the stick, which dies before the engine.
    ~PlayerScene() override {
        engine.Scenes().UnloadActiveScene();
        engine.Log().RemoveSink(log);
    }

    // Builds and starts the scene; `extra` adds level pieces (volumes) before it is composed.
    void Build(const std::function<void(engine::Scene&)>& extra = {}) {
        engine.Scenes().Register("Walk", [this, extra](engine::Scene& scene) {
            scene.CreateObject("Installer").AddComponent<PlayerBindings>(pause, desktopStick);
            engine::SceneObject& floor = scene.CreateObject("Floor");
            floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
            floor.AddComponent<engine::BoxCollider>().SetSize({60.f, 1.f, 60.f});
            BuildPlayer(scene);
            if (extra) extra(scene);
        });
        engine.Scenes().LoadSceneNow("Walk");
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(Step);
    }

    // Walks along the body's right axis with the stick fully over until the body's centre passes `x`, then lets go
    // and takes one more step, so the body stands there.
    void WalkRightUntil(float x) {
        stick.SetScriptDirection(1.f, 0.f);
        for (int guard = 0; Position().x < x && guard < 2000; ++guard) Steps(1);
        stick.SetScriptDirection(0.f, 0.f);
        Steps(1);
    }

    // A box volume (a trigger of level geometry) with the given tag, spanning x0..x1 across the walk.
    static void Volume(engine::Scene& scene, const std::string& name, const std::string& tag, float x0, float x1) {
        engine::SceneObject& volume = scene.CreateObject(name);
        volume.SetTag(tag);
        volume.GetTransform().SetPosition({(x0 + x1) * 0.5f, 1.f, 0.f});
        auto& box = volume.AddComponent<engine::BoxCollider>();
        box.SetSize({x1 - x0, 2.f, 4.f});
        box.SetTrigger(true);
    }

    [[nodiscard]] Player& ThePlayer() const { return *body->GetComponent<Player>(); }
    [[nodiscard]] engine::RigidBody& Body() const { return *body->GetComponent<engine::RigidBody>(); }
    [[nodiscard]] engine::AudioSource& WalkSound() const { return *body->GetComponent<engine::AudioSource>(); }
    [[nodiscard]] engine::Animator& DeathAnimator() const { return *body->GetComponent<engine::Animator>(); }
    [[nodiscard]] CameraController& Look() const { return *camera->GetComponent<CameraController>(); }
    [[nodiscard]] glm::vec3 Position() const { return body->GetTransform().Position(); }
    [[nodiscard]] float CameraY() const { return camera->GetTransform().LocalPosition().y; }
    // The duck button's icons: "stand up" shows while ducking, "sit down" while standing.
    [[nodiscard]] bool StandUpIconShown() const { return standView->Enabled(); }
    [[nodiscard]] bool SitDownIconShown() const { return sitDownView->Enabled(); }

    engine::MemoryLogSink log;
    TestPause pause;
    engine::Engine engine;
    platform::OnScreenJoystick stick{engine};
    platform::DesktopStick desktopStick{stick, engine.GetInput()};
    // Before Build: the body's yaw in degrees and its starting height.
    float bodyYaw = 0.f;
    float startHeight = 0.9f;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::Image* standView = nullptr;
    engine::Image* sitDownView = nullptr;

private:
    void BuildPlayer(engine::Scene& scene) {
        body = &scene.CreateObject("Player");
        body->SetTag("Player");
        body->GetTransform().SetPosition({0.f, startHeight, 0.f});
        body->GetTransform().SetEulerAngles({0.f, bodyYaw, 0.f});
        auto& capsule = body->AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        auto& rigidBody = body->AddComponent<engine::RigidBody>();
        rigidBody.SetMass(70.f);
        rigidBody.SetFreezeRotation(true);
        rigidBody.SetFriction(0.f);
        auto& steps = body->AddComponent<engine::AudioSource>();
        steps.SetPlayOnAwake(false);
        steps.SetLoop(true);
        steps.SetClip(engine::AudioClip::Create("Steps", 0.6f));

        camera = &scene.CreateObject("Camera", body);
        camera->GetTransform().SetLocalPosition({0.f, CameraHeight, 0.f});
        auto& look = camera->AddComponent<CameraController>();
        look.player = body->GetHandle();
        look.sensitivity = 0.3f;

        // After the camera: the controller binds its tracks to the objects there are when it is set.
        auto& animator = body->AddComponent<engine::Animator>();
        animator.SetController(DeathController());
        animator.SetEnabled(false);

        engine::SceneObject& button = scene.CreateObject("DuckButton");
        standView = &scene.CreateObject("StandView", &button).AddComponent<engine::Image>();
        standView->SetEnabled(false);
        sitDownView = &scene.CreateObject("SitDownView", &button).AddComponent<engine::Image>();

        auto& player = body->AddComponent<Player>();
        player._speed = StandingSpeed;
        player._speedDuck = DuckSpeed;
        player._camera = camera->GetHandle();
        player._animator = engine::MakeHandle(&animator);
        player._cameraController = engine::MakeHandle(&look);
        player._imageStandView = engine::MakeHandle(standView);
        player._sitDownImageView = engine::MakeHandle(sitDownView);
    }

    // One state: the view drops from the camera's height to 0.2 over a second and stays there.
    static std::shared_ptr<engine::AnimatorController> DeathController() {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->AddTrack({"Camera",
                        engine::TrackProperty::LocalPosition,
                        {{0.f, {0.f, CameraHeight, 0.f}}, {1.f, {0.f, 0.2f, 0.f}}}});
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->SetStates({{"Death", clip, 1.f, {}}});
        return controller;
    }
};

}  // namespace hush::testing

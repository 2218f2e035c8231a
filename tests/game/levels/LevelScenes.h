#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "composition/GameRegistration.h"
#include "core/LaunchOptions.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "levels/GlobalValue.h"
#include "levels/ItemHold.h"
#include "levels/MonsterController.h"
#include "levels/ResetPosition.h"
#include "tests/support/FakeSdks.h"

namespace hush::testing {

// What every level test has: the app over fake SDKs (the analytics check completed), the game's registrations, the
// debug log kept, and frames of exactly one 0.02 s physics step.
class LevelTest : public ::testing::Test {
protected:
    static constexpr float Step = 0.02f;

    // `scene` is the one the test opens: the services' gate leaves it in place, as for a run started in it.
    LevelTest(const std::string& scene, const engine::EngineOptions& options) : engine(options) {
        engine.Log().AddSink(log);
        engine.AddAppInstaller(std::make_unique<FakePlatformInstaller>(analytics, ads));
        LaunchOptions launch;
        launch.GateScene = scene;
        RegisterGame(engine, launch);
    }
    ~LevelTest() override {
        engine.Scenes().UnloadActiveScene();
        engine.Log().RemoveSink(log);
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(Step);
    }
    void Seconds(float seconds) { Steps(static_cast<int>(seconds / Step + 0.5f)); }
    // A key tapped: down and up in the next frame.
    void Tap(engine::Key key) {
        engine.GetInput().QueueKeyDown(key);
        engine.GetInput().QueueKeyUp(key);
    }

    [[nodiscard]] engine::SceneObject* Find(const std::string& name) const {
        return engine.ActiveScene()->Find(name, true);
    }
    [[nodiscard]] bool Shown(const std::string& name) const {
        const engine::SceneObject* object = Find(name);
        return object && object->ActiveInHierarchy();
    }
    [[nodiscard]] int Count(const std::string& text) const {
        return static_cast<int>(std::count_if(log.Lines.begin(), log.Lines.end(),
                                              [&](const engine::LogLine& line) { return line.Text == text; }));
    }
    // The analytics events handed to the SDK whose names start with `prefix`.
    [[nodiscard]] std::vector<std::string> Sent(const std::string& prefix) const {
        std::vector<std::string> sent;
        for (const auto& name : analytics.Sent) {
            if (name.rfind(prefix, 0) == 0) sent.push_back(name);
        }
        return sent;
    }

    engine::MemoryLogSink log;
    FakeAnalyticsSdk analytics;
    FakeAdsSdk ads;
    engine::Engine engine;
};

// The level mode's own scene from content/.
class LevelContent : public LevelTest {
protected:
    LevelContent() : LevelTest("Level", Options()) { engine.Content().RegisterScenes(); }

    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.ContentRoot = HUSH_CONTENT_DIR;
        return options;
    }

    // Opens "Level" as `hush --mode level` does, with "SaveLevel" as the test stored it.
    void Start() {
        engine.Scenes().LoadSceneNow("Level");
        analytics.Complete(platform::DependencyStatus::Available);
        Steps(1);
    }

    void Click(const std::string& name) {
        engine::SceneObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->ActiveInHierarchy()) << name << " is not shown";
        object->GetComponent<engine::Button>()->Press();
    }

    // Puts the player's body at `position` (its parent is at the world origin's height 0.9) and lets the physics
    // find the volumes there.
    void PlacePlayer(glm::vec3 position) {
        Player().GetTransform().SetPosition(position);
        Steps(2);
    }

    [[nodiscard]] GlobalValue& Global() const { return *engine.ActiveScene()->FindComponent<GlobalValue>(); }
    [[nodiscard]] ItemHold& Hands() const { return *engine.ActiveScene()->FindComponent<ItemHold>(); }
    [[nodiscard]] engine::SceneObject& Player() const { return Hands().Object(); }
    [[nodiscard]] std::string LevelLabel() const { return Find("LevelLabel")->GetComponent<engine::Text>()->GetText(); }
    [[nodiscard]] engine::SceneObject& Key() const { return Global().CurrentKey()->Object(); }
    [[nodiscard]] MonsterController& Monster() const { return *Global().CurrentMonster(); }
    [[nodiscard]] std::string LocationName() const {
        const engine::SceneObject* location = Global().CurrentLocation();
        return location ? location->Name() : std::string();
    }
    // The names of the locations shown.
    [[nodiscard]] std::vector<std::string> ShownLocations() const {
        std::vector<std::string> shown;
        for (const char* name : {"HouseFloor", "Cellar", "Yard"}) {
            if (Shown(name)) shown.emplace_back(name);
        }
        return shown;
    }
    // Walks the player's body onto the current key and takes it.
    void TakeKey() {
        // Beside it, not on it: the capsule would push the key away.
        const glm::vec3 key = Key().GetTransform().Position();
        PlacePlayer({key.x + 0.7f, 0.9f, key.z});
        ASSERT_TRUE(Shown("ActionButton"));
        Click("ActionButton");
        Steps(1);
        ASSERT_TRUE(Hands().IsExistKey());
    }
};

// A scene built in code for one test ("LevelTest"): a static floor and walls (the navigation mesh is built from them
// when the scene loads) and whatever the test adds. The scene's own installer binds the level manager.
class LevelCodeScene : public LevelTest {
protected:
    LevelCodeScene() : LevelTest("LevelTest", {}) {}

    void Load(const std::function<void(engine::Scene&)>& build) {
        engine.Scenes().Register("LevelTest", build);
        engine.Scenes().LoadSceneNow("LevelTest");
        analytics.Complete(platform::DependencyStatus::Available);
        Steps(1);
    }

    // A floor whose top face lies at y = 0, centred on the origin.
    static engine::SceneObject& Floor(engine::Scene& scene, float width = 40.f, float depth = 40.f) {
        return Box(scene, "Floor", {0.f, -0.5f, 0.f}, {width, 1.f, depth});
    }
    // A wall 3 m tall standing on the floor.
    static engine::SceneObject& Wall(engine::Scene& scene, const std::string& name, glm::vec3 foot,
                                     glm::vec3 footprint) {
        return Box(scene, name, {foot.x, 1.5f, foot.z}, {footprint.x, 3.f, footprint.z});
    }
    static engine::SceneObject& Box(engine::Scene& scene, const std::string& name, glm::vec3 center, glm::vec3 size,
                                    engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = scene.CreateObject(name, parent);
        object.GetTransform().SetPosition(center);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
        return object;
    }
    // A body tagged "Player": a capsule of radius 0.4 and height 1.8, its centre 0.9 above `foot`, moved by the test.
    static engine::SceneObject& PlayerBody(engine::Scene& scene, glm::vec3 foot) {
        engine::SceneObject& body = scene.CreateObject("Player");
        body.SetTag("Player");
        body.GetTransform().SetPosition(foot + glm::vec3(0.f, 0.9f, 0.f));
        auto& rigidBody = body.AddComponent<engine::RigidBody>();
        rigidBody.SetUseGravity(false);
        rigidBody.SetFreezeRotation(true);
        rigidBody.SetMass(70.f);
        auto& capsule = body.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        return body;
    }
    // A trigger volume (level geometry) with a tag, a box of `size` centred at `center`.
    static engine::SceneObject& Volume(engine::Scene& scene, const std::string& name, const std::string& tag,
                                       glm::vec3 center, glm::vec3 size) {
        engine::SceneObject& object = scene.CreateObject(name);
        object.SetTag(tag);
        object.GetTransform().SetPosition(center);
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(true);
        return object;
    }
    // Something to carry: a small dynamic box with a pick-up sphere of radius 1 round it.
    static engine::SceneObject& Carried(engine::Scene& scene, const std::string& name, const std::string& tag,
                                        glm::vec3 position, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = scene.CreateObject(name, parent);
        object.SetTag(tag);
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::RigidBody>().SetMass(0.3f);
        object.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.1f, 0.15f});
        auto& reach = object.AddComponent<engine::SphereCollider>();
        reach.SetRadius(1.f);
        reach.SetTrigger(true);
        return object;
    }
    static void MoveTo(engine::SceneObject& object, glm::vec3 position) { object.GetTransform().SetPosition(position); }
};

}  // namespace hush::testing

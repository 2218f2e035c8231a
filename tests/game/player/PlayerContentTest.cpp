/*
 * Composes a scene from JSON and checks that the player's components come out wired, callable by
 * name and readable as state, or that faulty content is refused with an exact message. A test
 * gives its own player fields to PlayerObjects and hands the result to Load, which returns an
 * empty text on success and the error otherwise. The component types are registered in the
 * fixture's constructor, before a load can ask for them by their string names. The faulty scenes
 * take the same path as the good one and differ only in a speed or in the missing body.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/CameraController.h"
#include "player/DebugCanvas.h"
#include "player/Player.h"
#include "player/PlayerRegistration.h"
#include "tests/game/player/PlayerScene.h"

namespace hush {
namespace {

// The player's objects as the game scene authors them, with the player's fields given by each test.
nlohmann::json PlayerObjects(const nlohmann::json& playerFields, bool withBody = true) {
    // The references are object ids. "camera" serves both _camera and _cameraController because
    // one object carries both, and "player" leads to the Animator on the player's own object.
    nlohmann::json player = {{"type", "Player"},
                             {"_animator", "player"},
                             {"_camera", "camera"},
                             {"_imageStandView", "standView"},
                             {"_sitDownImageView", "sitDownView"},
                             {"_cameraController", "camera"}};
    // A key given by the test replaces the default of the same name, and new keys are added. This
    // must come before the push_back of `player` below, which stores a copy.
    player.update(playerFields);
    nlohmann::json components = nlohmann::json::array();
    // Without the body the other components stay the same, so a refusal can only come from its
    // absence.
    if (withBody) components.push_back({{"type", "RigidBody"}, {"FreezeRotation", true}, {"Friction", 0}});
    components.push_back({{"type", "CapsuleCollider"}, {"Radius", 0.4}, {"Height", 1.8}});
    components.push_back({{"type", "AudioSource"}, {"PlayOnAwake", false}});
    components.push_back({{"type", "Animator"}, {"enabled", false}});
    components.push_back(player);
    // The player names standView and sitDownView, which appear later in this array, so a load
    // succeeds only if ids are resolved across the whole list and not in reading order.
    return nlohmann::json::array({
        {{"id", "player"},
         {"name", "Player"},
         {"position", {0, 0.9, 0}},
         {"components", components},
         {"children",
          {{{"id", "camera"},
            {"name", "Camera"},
            {"position", {0, 0.8, 0}},
            {"components", {{{"type", "CameraController"}, {"player", "player"}, {"sensitivity", 0.3}}}}}}}},
        {{"name", "DuckButton"},
         {"children",
          {{{"id", "standView"}, {"name", "StandView"}, {"components", {{{"type", "Image"}, {"enabled", false}}}}},
           {{"id", "sitDownView"}, {"name", "SitDownView"}, {"components", {{{"type", "Image"}}}}}}}},
        {{"id", "debug"},
         {"name", "DebugCanvas"},
         {"components",
          {{{"type", "DebugCanvas"},
            {"Player", "player"},
            {"CameraController", "camera"},
            {"PlayerSpeed", "speedLabel"}}}},
         {"children", {{{"id", "speedLabel"}, {"name", "PlayerSpeed"}, {"components", {{{"type", "Text"}}}}}}}},
    });
}

class PlayerContent : public ::testing::Test {
protected:
    PlayerContent() { RegisterPlayerComponents(engine.Components()); }
    // Members die in reverse order, the stick before the engine. Unloading here ends the scene
    // while the stick bound into it still exists. It also runs after a refused load, when no scene
    // is active.
    ~PlayerContent() override { engine.Scenes().UnloadActiveScene(); }

    // The load's error, or "" once the scene runs.
    std::string Load(const nlohmann::json& objects) {
        // `objects` is captured by value, so the registered builder keeps its own copy.
        engine.Scenes().Register("Walk", [this, objects](engine::Scene& scene) {
            engine.Content().BuildScene(scene, nlohmann::json{{"scene", "Walk"}, {"objects", objects}},
                                        "scenes/walk.json");
            // The authored JSON holds no installer, so the pause and the stick are bound in code.
            // An error thrown by BuildScene skips this line.
            scene.CreateObject("Installer").AddComponent<testing::PlayerBindings>(pause, stick);
        });
        // Only a ContentError becomes a return value; another kind of exception escapes and fails
        // the test.
        try {
            engine.Scenes().LoadSceneNow("Walk");
        } catch (const engine::ContentError& error) {
            return error.what();
        }
        return "";
    }

    // Valid only after Load returned "": neither the scene nor the found component is checked for
    // null.
    [[nodiscard]] Player& ThePlayer() const { return *engine.ActiveScene()->FindComponent<Player>(); }
    [[nodiscard]] const engine::ComponentType& TypeOf(const std::string& name) const {
        return *engine.Components().Find(name);
    }

    testing::TestPause pause;
    engine::Engine engine;
    platform::OnScreenJoystick stick{engine};
};

TEST_F(PlayerContent, TheAuthoredPlayerIsWiredAndItsButtonsCanCallIt) {
    // Both speeds lie inside the editor ranges quoted by the fault cases, 0.1 to 10 and 0.1 to 5.
    // It is an ASSERT because the next line dereferences the active scene.
    ASSERT_EQ(Load(PlayerObjects({{"_speed", 4}, {"_speedDuck", 1}})), "");
    Player& player = ThePlayer();
    EXPECT_FLOAT_EQ(player.CurrentSpeed(), 4.f);
    EXPECT_FLOAT_EQ(player.NormalCamPos().y, 0.8f);

    // The duck button's OnClick and the debug panel's slider reach these by name.
    const engine::CallableMethod* ducking = TypeOf("Player").FindMethod("Ducking");
    ASSERT_NE(ducking, nullptr);
    EXPECT_EQ(ducking->Kind, engine::CallArgumentKind::None);
    ducking->Invoke(player, {});
    EXPECT_TRUE(player.IsDuck());
    EXPECT_FALSE(engine.ActiveScene()->Find("SitDownView", true)->GetComponent<engine::Image>()->Enabled());

    const engine::CallableMethod* setSpeed = TypeOf("DebugCanvas").FindMethod("SetPlayerSpeed");
    ASSERT_NE(setSpeed, nullptr);
    ASSERT_EQ(setSpeed->Kind, engine::CallArgumentKind::Float);
    // The player is still ducking here, yet the multiplier applies to the standing speed: 4 * 2 =
    // 8, where the duck speed would give 2.
    setSpeed->Invoke(*engine.ActiveScene()->FindComponent<DebugCanvas>(), 2.f);
    EXPECT_EQ(engine.ActiveScene()->Find("PlayerSpeed")->GetComponent<engine::Text>()->GetText(), "8");

    for (const char* name : {"ApplySettings", "SetCameraSpeed"})
        EXPECT_NE(TypeOf("CameraController").FindMethod(name), nullptr) << name;
    EXPECT_NE(TypeOf("DebugCanvas").FindMethod("SetCameraSpeed"), nullptr);

    // Snapshots see the run-time state.
    const nlohmann::json state = TypeOf("Player").ReadAll(player);
    // These values come from the calls above and not from the JSON: one duck press, then the speed
    // raised to 8.
    EXPECT_EQ(state.at("_isDuck"), true);
    EXPECT_FLOAT_EQ(state.at("CurrentSpeed").get<float>(), 8.f);
    EXPECT_EQ(state.at("_isCanStandUp"), true);
}

// One way to spoil the scene. Error is the whole message, compared for equality, so it includes
// the path that Load passes to BuildScene.
struct FaultCase {
    const char* Name;
    nlohmann::json Fields;
    bool WithBody;
    const char* Error;
};

class PlayerContentFault : public PlayerContent, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlayerContentFault, IsRefusedWithTheObjectComponentAndField) {
    const FaultCase& test = GetParam();
    EXPECT_EQ(Load(PlayerObjects(test.Fields, test.WithBody)), test.Error);
    // A refused load must not leave a partly built scene active. The engine is new for each test,
    // so there was no earlier scene either.
    EXPECT_EQ(engine.ActiveScene(), nullptr);
}

// NoRigidBody passes an explicit empty object because a plain {} would make a JSON null, which
// update() rejects. Name becomes part of the test's name, so it has to be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, PlayerContentFault,
    ::testing::Values(
        FaultCase{"SpeedAboveRange",
                  {{"_speed", 12}},
                  true,
                  "scenes/walk.json: object 'Player', component Player: field '_speed' is 12, editor range is 0.1 "
                  "to 10"},
        FaultCase{"DuckSpeedBelowRange",
                  {{"_speedDuck", 0.05}},
                  true,
                  "scenes/walk.json: object 'Player', component Player: field '_speedDuck' is 0.05, editor range is "
                  "0.1 to 5"},
        FaultCase{"NoRigidBody", nlohmann::json::object(), false,
                  "scenes/walk.json: object 'Player', component Player: needs a RigidBody on its own object (the body "
                  "the stick drives)"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace hush

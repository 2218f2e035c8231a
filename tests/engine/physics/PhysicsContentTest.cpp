/*
 * Writes small scene files into a temporary content folder and loads them through an engine, to
 * check that authored physics fields reach the live components and that bad values stop the load
 * with an exact message. A test calls WriteScene first, then MakeEngine, then LoadError, which
 * registers the folder's scenes and loads the one named "Test". The three steps share only the
 * folder path, so the file must be written before the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace hush::engine {
namespace {

// A content folder of its own per test, holding scenes/test.json.
class PhysicsContentTest : public ::testing::Test {
protected:
    // The running test's name is part of the path, so tests of this class that run at the same
    // time do not overwrite each other's scene.
    PhysicsContentTest()
        : _root(std::filesystem::path(::testing::TempDir()) /
                ("hush-physics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
                "content") {
        // Clears what an interrupted run may have left behind; removing a folder that does not
        // exist is no error.
        std::filesystem::remove_all(_root.parent_path());
        std::filesystem::create_directories(_root / "scenes");
    }
    ~PhysicsContentTest() override { std::filesystem::remove_all(_root.parent_path()); }

    void WriteScene(const std::string& objects) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before an engine reads it. Each call replaces the previous file, which lets a table of
        // cases reuse one path.
        std::ofstream(_root / "scenes" / "test.json") << R"({"scene": "Test", "objects": )" << objects << "}";
    }
    std::unique_ptr<Engine> MakeEngine() {
        EngineOptions options;
        options.ContentRoot = _root;
        auto engine = std::make_unique<Engine>(options);
        // Registers the physics components only if the engine does not know them yet, so they are
        // not registered twice.
        if (!engine->Components().Find("RigidBody")) RegisterPhysicsComponents(engine->Components());
        return engine;
    }
    // The load's error message, or "" when it loaded.
    static std::string LoadError(Engine& engine) {
        // Only a ContentError becomes text. Any other exception passes through and fails the test.
        try {
            engine.Content().RegisterScenes();
            engine.Scenes().LoadSceneNow("Test");
        } catch (const ContentError& error) {
            return error.what();
        }
        return "";
    }

    std::filesystem::path _root;
};

TEST_F(PhysicsContentTest, AuthoredFieldsBuildAWorkingScene) {
    WriteScene(R"([
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "Size": [20, 1, 20]}]},
        {"name": "Ceiling", "tag": "Ceiling", "position": [0, 1.5, 0],
         "components": [{"type": "BoxCollider", "Size": [4, 1, 4], "IsTrigger": true}]},
        {"name": "Player", "position": [0, 3, 0], "components": [
            {"type": "RigidBody", "Mass": 70, "FreezeRotation": true, "Friction": 0, "Drag": 0.5},
            {"type": "CapsuleCollider", "Radius": 0.4, "Height": 1.8, "Center": [0, 0.9, 0]}]},
        {"name": "Ball", "position": [5, 0.5, 0], "components": [
            {"type": "RigidBody", "IsKinematic": true, "UseGravity": false},
            {"type": "SphereCollider", "Radius": 0.5}]}
    ])");
    auto engine = MakeEngine();
    // Stops the test here if the load failed, as the lines below dereference the scene and its
    // components unchecked.
    ASSERT_EQ(LoadError(*engine), "");
    Scene& scene = *engine->ActiveScene();
    const RigidBody& body = *scene.Find("Player")->GetComponent<RigidBody>();
    EXPECT_FLOAT_EQ(body.Mass(), 70.f);
    EXPECT_TRUE(body.FreezeRotation());
    EXPECT_FLOAT_EQ(body.Friction(), 0.f);
    EXPECT_FLOAT_EQ(body.Drag(), 0.5f);
    const CapsuleCollider& capsule = *scene.Find("Player")->GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule.Height(), 1.8f);
    EXPECT_FLOAT_EQ(capsule.Center().y, 0.9f);
    EXPECT_TRUE(scene.Find("Ceiling")->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_TRUE(scene.Find("Ball")->GetComponent<RigidBody>()->IsKinematic());
    EXPECT_FALSE(scene.Find("Ball")->GetComponent<RigidBody>()->UseGravity());
    EXPECT_FLOAT_EQ(scene.Find("Ball")->GetComponent<SphereCollider>()->Radius(), 0.5f);

    for (int i = 0; i < 150; ++i) engine->Frame(0.02f);
    // The capsule's centre is 0.9 above the object's origin, half its height of 1.8, so the origin
    // marks the feet and comes to rest at y = 0.
    EXPECT_NEAR(scene.Find("Player")->GetTransform().Position().y, 0.f, 5e-3f) << "its feet on the floor";
    // The standing capsule reaches y = 1.8 and the volume spans 1 to 2, so they overlap. The ball
    // at x = 5 is clear of the volume, and resting on the floor adds no pair.
    EXPECT_EQ(engine->Physics().TouchingPairCount(), 1) << "standing under the ceiling volume";
}

TEST_F(PhysicsContentTest, BadSizesFailTheLoadNamingTheField) {
    struct Case {
        const char* Component;
        const char* Message;
    };
    // 1e39 is a valid JSON number but above the largest float, about 3.4e38. The last capsule case
    // gives no radius, so its diameter of 1 comes from the default radius, 0.5.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "Size": [1, 0, 1]})",
         "field 'Size' is [1, 0, 1], every axis must be greater than 0"},
        {R"({"type": "BoxCollider", "Size": [-2, 1, 1]})",
         "field 'Size' is [-2, 1, 1], every axis must be greater than 0"},
        {R"({"type": "BoxCollider", "Center": [1e39, 0, 0]})", "field 'Center' holds 1e+39, too large for a float"},
        {R"({"type": "SphereCollider", "Radius": 0})", "field 'Radius' is 0, must be greater than 0"},
        {R"({"type": "SphereCollider", "Radius": -0.5})", "field 'Radius' is -0.5, must be greater than 0"},
        {R"({"type": "CapsuleCollider", "Radius": 0})", "field 'Radius' is 0, must be greater than 0"},
        {R"({"type": "CapsuleCollider", "Height": -1})", "field 'Height' is -1, must be greater than 0"},
        {R"({"type": "CapsuleCollider", "Radius": 0.5, "Height": 0.9})",
         "field 'Height' is 0.9, shorter than the capsule's diameter 1 (the height includes both caps)"},
        {R"({"type": "CapsuleCollider", "Height": 0.6})",
         "field 'Height' is 0.6, shorter than the capsule's diameter 1 (the height includes both caps)"},
        {R"({"type": "RigidBody", "Mass": 0})", "field 'Mass' is 0, must be greater than 0"},
        {R"({"type": "RigidBody", "Friction": -0.1})", "field 'Friction' is -0.1, must not be negative"},
        {R"({"type": "RigidBody", "Drag": 2})", "field 'Drag' is 2, editor range is 0 to 1"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Component);
        WriteScene(std::string(R"([{"name": "A", "components": [)") + each.Component + "]}]");
        auto engine = MakeEngine();
        // The component's type is read back out of the case's own JSON, so the expected prefix
        // cannot drift from the input.
        const std::string type = nlohmann::json::parse(each.Component)["type"].get<std::string>();
        EXPECT_EQ(LoadError(*engine),
                  "content/scenes/test.json: object 'A', component " + type + ": " + each.Message);
        // A failed load must leave nothing half built: no active scene, and no object in the
        // physics world.
        EXPECT_EQ(engine->ActiveScene(), nullptr);
        EXPECT_EQ(engine->Physics().ObjectCount(), 0);
    }
}

// The boundary of the height check: 1 equals twice the radius 0.5, so no straight part is left
// between the caps. Only a smaller height is refused.
TEST_F(PhysicsContentTest, ACapsuleExactlyAsTallAsItsDiameterIsASphereAndLoads) {
    WriteScene(R"([{"name": "A", "components": [{"type": "CapsuleCollider", "Radius": 0.5, "Height": 1}]}])");
    auto engine = MakeEngine();
    EXPECT_EQ(LoadError(*engine), "");
}

}  // namespace
}  // namespace hush::engine

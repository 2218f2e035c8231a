/*
 * Opens the level scene from content and checks its look by inspecting components; no pixels are
 * compared. A test calls Start() to load the scene and run a first frame, then walks the object
 * tree by name or path and compares what it finds with the expected renderers, lights, render
 * settings or materials. The strings here must therefore match the object names and hierarchy of
 * the content. The last test also searches the debug log that the base fixture collects.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

// The loops over this list cover every location in it, not just the one being played; a location
// added to the level is covered once its name is added here.
constexpr const char* Locations[] = {"HouseFloor", "Cellar", "Yard"};

// The level mode's look as its content gives it: what the player bumps into is drawn where it stands, the view has
// its torch, the locations their lamps, and the creatures' clips find the bodies they swing.
class LevelLook : public testing::LevelContent {
protected:
    engine::SceneObject& Location(const std::string& name) const {
        engine::SceneObject* location = Find(name);
        EXPECT_NE(location, nullptr) << name;
        return *location;
    }
    // Counts the lights of one type on root and everything below it. The comparison adds 0 or 1
    // per light, so an object with two matching lights counts twice.
    static int CountLights(engine::SceneObject& root, engine::LightType type) {
        int count = 0;
        root.ForEachInSubtree([&](engine::SceneObject& object) {
            for (const engine::Light* light : object.GetComponents<engine::Light>()) count += light->Type == type;
        });
        return count;
    }
};

TEST_F(LevelLook, EverySolidBoxOfEachLocationIsDrawnWhereItStands) {
    Start();
    int checked = 0;
    for (const char* name : Locations) {
        Location(name).ForEachInSubtree([&](engine::SceneObject& object) {
            // The first solid box: a door's leaf, a wall, a body's own box (its volume is a trigger).
            const engine::BoxCollider* solid = nullptr;
            for (const engine::BoxCollider* box : object.GetComponents<engine::BoxCollider>()) {
                if (!box->IsTrigger()) {
                    solid = box;
                    break;
                }
            }
            // Ends the visit to this object alone; the walk goes on with the next. A failed ASSERT
            // below does the same, because it returns from the function it stands in, here the
            // lambda. One invisible wall is thus reported without hiding later ones.
            if (!solid) return;
            SCOPED_TRACE(object.Path());
            ++checked;
            if (object.Tag() == "Key" || object.Tag() == "Item") {
                // A small body is drawn in a shape of its own, on it or on its children.
                EXPECT_NE(object.GetComponentInChildren<engine::MeshRenderer>(true), nullptr) << "a body nobody sees";
                return;
            }
            const engine::MeshRenderer* drawn = object.GetComponent<engine::MeshRenderer>();
            ASSERT_NE(drawn, nullptr) << "an invisible wall";
            EXPECT_EQ(drawn->Mesh.Name, "Box");
            EXPECT_LT(glm::length(drawn->Size - solid->Size()), 1e-5f) << "drawn at another size than it stops";
            EXPECT_LT(glm::length(drawn->Center - solid->Center()), 1e-5f) << "drawn off where it stops";
            EXPECT_NE(drawn->Material, nullptr);
        });
    }
    // Guards against an empty pass: had the walk found no solid boxes, none of the checks above
    // would have run and the test would succeed without testing anything.
    EXPECT_GT(checked, 50) << "the three locations' walls, floors, doors, pedestals, keys and items";
}

TEST_F(LevelLook, TheViewCarriesATorchAndEachLocationHasLampsUnderANightSky) {
    engine::RenderSettings& look = engine.GetRenderSettings();
    look.Skybox.SetColor("_Tint", engine::Color::White());  // as a day scene before it would have left it
    Start();
    const engine::SceneObject* camera = engine.ActiveScene()->FindByPath("PlayerStart/Player/Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetComponent<engine::Camera>(), nullptr) << "nothing to draw the level from";
    const engine::SceneObject* torch = camera->FindChild("Torch");
    ASSERT_NE(torch, nullptr);
    ASSERT_NE(torch->GetComponent<engine::Light>(), nullptr);
    EXPECT_EQ(torch->GetComponent<engine::Light>()->Type, engine::LightType::Spot);
    EXPECT_TRUE(torch->ActiveInHierarchy());
    for (const char* name : Locations) {
        SCOPED_TRACE(name);
        EXPECT_GE(CountLights(Location(name), engine::LightType::Point), 4) << "lamps, the lock's light, the key's glint";
        EXPECT_EQ(CountLights(Location(name), engine::LightType::Spot), 0) << "the torch is the only beam";
    }
    // The white set before Start() sums to 3 over its channels, far above the 0.5 allowed here, so
    // this passes only if opening the level sets the tint.
    const engine::Color sky = look.Skybox.GetColor("_Tint");
    EXPECT_LT(sky.r + sky.g + sky.b, 0.5f) << "the night's sky, whatever the scene before left";
    EXPECT_TRUE(look.Fog);
    EXPECT_GT(look.FogDensity, 0.02f);
    EXPECT_LT(look.AmbientLight.r, 0.3f) << "a dark house";
}

TEST_F(LevelLook, TheCreaturesHaveGlowingEyesAndTheirClipsFindEveryLimb) {
    Start();
    // Gives the clips a second of frames, so that a limb they cannot find can be logged before the
    // log is searched at the end.
    Seconds(1.f);
    for (const char* path : {"HouseFloor/HouseMonsterStart/HouseMonster", "Cellar/CellarMonsterStart/CellarMonster",
                             "Yard/YardMonsterStart/YardMonster", "Yard/MurkwellStart/Murkwell"}) {
        SCOPED_TRACE(path);
        engine::SceneObject* creature = engine.ActiveScene()->FindByPath(path);
        ASSERT_NE(creature, nullptr);
        // The arms are children of the torso and follow its motion, while the legs and the head
        // hang directly from the creature.
        for (const char* limb : {"Torso", "Torso/ArmLeft", "Torso/ArmRight", "LegLeft", "LegRight", "Head"}) {
            const engine::SceneObject* part = creature->FindByPath(limb);
            ASSERT_NE(part, nullptr) << limb;
            EXPECT_NE(part->GetComponent<engine::MeshRenderer>(), nullptr) << limb;
        }
        for (const char* eye : {"Head/EyeLeft", "Head/EyeRight"}) {
            const engine::SceneObject* part = creature->FindByPath(eye);
            ASSERT_NE(part, nullptr) << eye;
            const engine::MeshRenderer* drawn = part->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(drawn && drawn->Material) << eye;
            const engine::Color glow = drawn->Material->Emission;
            EXPECT_GT(glow.r + glow.g + glow.b, 0.5f) << eye << " catches no light";
        }
    }
    for (const engine::LogLine& line : log.Lines) {
        EXPECT_EQ(line.Text.find("which is not under this object"), std::string::npos) << line.Text;
    }
}

}  // namespace
}  // namespace hush

/*
 * Releases a scare whose template copy turns out to hold no creature and checks that this copy
 * alone is removed. A component in the template plants a sibling as the copy wakes, so a removal
 * of the parent's last child would show up as the wrong name left behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/FactoryGameObject.h"
#include "engine/ContentLoader.h"
#include "night/ModelScream.h"
#include "night/Position.h"
#include "night/ScareRelease.h"
#include "tests/game/night/NightScene.h"

namespace hush {
namespace {

// A template's part that, as it wakes, leaves a marker beside its copy under the same parent: the copy is then no
// longer its parent's last child.
class LeavesAMarker final : public engine::Component {
public:
    void Awake() override { Object().GetScene().CreateObject("Marker", Object().Parent()); }
};

class ScareReleaseTest : public testing::NightScene {
protected:
    [[nodiscard]] static std::vector<std::string> Names(const engine::SceneObject& parent) {
        std::vector<std::string> names;
        for (const auto& child : parent.Children()) {
            // Destroyed children are passed over, so the result does not depend on whether the
            // scene has dropped them from the list yet.
            if (!child->IsDestroyed()) names.push_back(child->Name());
        }
        return names;
    }
};

TEST_F(ScareReleaseTest, ACopyWithoutACreatureIsRemovedItselfAndNothingBesideIt) {
    // The template's JSON names the component by this string, so it must be registered before
    // StartCreature builds the copy.
    engine.Components().Register<LeavesAMarker>("LeavesAMarker");
    Position* spawn = nullptr;
    Configure = [&](engine::Scene& scene) { spawn = &Spawn(scene, "Spawn", {0.f, 0.f, 0.f}, {5.f, 0.f, 0.f}); };
    Load();
    auto model = std::make_shared<ModelScream>();
    model->IsScreamWithEntity = true;
    model->GameEntityTemplate = {
        "Decoy", std::make_shared<engine::ObjectTemplate>(engine::ObjectTemplate{
                     "Decoy", "templates/Decoy.json",
                     nlohmann::json::parse(R"({"name": "Decoy", "components": [{"type": "LeavesAMarker"}]})")})};
    int completed = 0;

    ScareRelease::StartCreature(FactoryGameEntity(), model, spawn->Object(), *spawn,
                                [&](const ModelScream&) { ++completed; }, {});
    Steps(1);

    // The children were Target, Decoy and Marker in that order; removing the last one would have
    // left Target and Decoy.
    EXPECT_EQ(Names(spawn->Object()), (std::vector<std::string>{"Target", "Marker"}));
    EXPECT_EQ(completed, 1) << "the scare's window still shows";
    EXPECT_EQ(Count("scare '': template 'Decoy' has no creature; its copy is removed"), 1);
}

}  // namespace
}  // namespace hush

/*
 * Builds small scenes in a real engine and checks the JSON that SnapshotObjects and SnapshotRender
 * make of them. Values are looked up by key where one fact matters, and compared as dumped text
 * where key order or the way a number prints matters. A snapshot is a copy of the moment it was
 * taken, so a test takes a new one after changing the scene. Objects and components are reached by
 * index, which ties the checks to the order in which each test creates them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Snapshot.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::app {
namespace {

// Made in code and never registered: it has no fields to show.
class Marker final : public engine::Component {};

class SnapshotTest : public ::testing::Test {
protected:
    // The scene's builder does nothing, so a test finds only the objects it creates itself.
    SnapshotTest() {
        _engine.Scenes().Register("Hud", [](engine::Scene&) {});
        _scene = &_engine.Scenes().LoadSceneNow("Hud");
    }

    // Adds the RectTransform before the Text, so the tests find them as components 0 and 1.
    // Returning the label lets the caller set further fields or reach its object.
    engine::Text& TextOn(const std::string& name, engine::SceneObject* parent, std::string text) {
        engine::SceneObject& object = _scene->CreateObject(name, parent);
        object.AddComponent<engine::RectTransform>();
        auto& label = object.AddComponent<engine::Text>();
        label.SetText(std::move(text));
        return label;
    }

    engine::Engine _engine;
    engine::Scene* _scene = nullptr;
};

// One scene holds nested texts, an inactive object, a component without registered fields and a
// float that has no exact binary form, and one snapshot of it serves nearly all the checks.
TEST_F(SnapshotTest, ListsEveryObjectWithItsFieldsAndObservables) {
    engine::SceneObject& hud = _scene->CreateObject("Hud");
    hud.AddComponent<engine::RectTransform>();
    TextOn("Title", &hud, "Shh").FontSize = 20;
    TextOn("Hint", &hud, "Hold still").Object().SetActive(false);
    engine::SceneObject& crate = _scene->CreateObject("Crate");
    crate.GetTransform().SetPosition({1.f, 2.f, 3.f});
    crate.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
    crate.AddComponent<Marker>().SetEnabled(false);
    auto& volume = _scene->CreateObject("Volume").AddComponent<engine::Slider>();
    volume.SetValue(0.3f);

    const nlohmann::ordered_json objects = SnapshotObjects(*_scene);

    std::vector<std::string> paths;
    for (const auto& object : objects) paths.push_back(object["path"]);
    // A parent comes before its children, and a path joins the names from the root down with
    // slashes. The indices used below rest on this order.
    EXPECT_EQ(paths, (std::vector<std::string>{"Hud", "Hud/Title", "Hud/Hint", "Crate", "Volume"}));

    const auto& title = objects[1];
    EXPECT_EQ(title["activeSelf"], true);
    EXPECT_EQ(title["activeInHierarchy"], true);
    // Fatal, because both components are indexed next.
    ASSERT_EQ(title["components"].size(), 2u);
    EXPECT_EQ(title["components"][0]["type"], "RectTransform");
    const auto& text = title["components"][1];
    EXPECT_EQ(text["type"], "Text");
    EXPECT_EQ(text["enabled"], true);
    EXPECT_EQ(text["fields"]["Text"], "Shh");
    EXPECT_EQ(text["fields"]["FontSize"], 20);
    EXPECT_EQ(text["fields"]["Alignment"], "MiddleCenter");
    EXPECT_EQ(text["fields"]["Color"], nlohmann::ordered_json::parse("[1.0, 1.0, 1.0, 1.0]"));
    EXPECT_EQ(text["observables"]["visible"], true);
    // Fields in the order the type declares them, so lines read alike from one snapshot to the next.
    std::vector<std::string> fieldNames;
    for (const auto& [name, value] : text["fields"].items()) fieldNames.push_back(name);
    // The order survives only because ordered_json keeps keys as inserted. A plain nlohmann::json
    // would sort them and put Alignment first.
    EXPECT_EQ(fieldNames, (std::vector<std::string>{"Text", "Color", "FontSize", "Alignment", "RaycastTarget"}));

    const auto& hint = objects[2];
    // An inactive object is still listed with its fields; what changes is its active flags and the
    // text's visible observable.
    EXPECT_EQ(hint["activeSelf"], false);
    EXPECT_EQ(hint["activeInHierarchy"], false);
    EXPECT_EQ(hint["components"][1]["fields"]["Text"], "Hold still");
    EXPECT_EQ(hint["components"][1]["observables"]["visible"], false);

    const auto& crateEntry = objects[3];
    EXPECT_EQ(crateEntry["position"], nlohmann::ordered_json::parse("[1.0, 2.0, 3.0]"));
    EXPECT_NEAR(crateEntry["rotation"][1].get<double>(), 90.0, 1e-3);
    // Marker is not registered, so its entry falls back to the base type's name with an empty set
    // of fields, yet its enabled flag is still shown.
    EXPECT_EQ(crateEntry["components"][0]["type"], "Component");
    EXPECT_EQ(crateEntry["components"][0]["enabled"], false);
    EXPECT_TRUE(crateEntry["components"][0]["fields"].empty());

    crate.GetTransform().SetPosition({-0.f, 2.f, 3.f});
    // Compared as text because -0.0 equals 0.0 as a number, so only the printed form shows that
    // the minus sign is dropped.
    EXPECT_EQ(SnapshotObjects(*_scene)[3]["position"].dump(), "[0.0,2.0,3.0]");

    // A float field prints as the float it is, not as the double nearest to it.
    const std::string volumeLine = objects[4].dump();
    // The comma after 0.3 proves that the digits end there. Widened to double, 0.3f would print as
    // 0.30000001192092896.
    EXPECT_NE(volumeLine.find("\"Value\":0.3,"), std::string::npos) << volumeLine;
    EXPECT_EQ(volumeLine.find("0.30000001"), std::string::npos) << volumeLine;
}

// An empty array, where a JSON value that was never filled would dump as null.
TEST_F(SnapshotTest, EmptySceneHasNoObjects) { EXPECT_EQ(SnapshotObjects(*_scene).dump(), "[]"); }

TEST_F(SnapshotTest, RenderShowsTheFogAndEveryColourOfTheSky) {
    engine::RenderSettings& settings = _engine.GetRenderSettings();
    settings.FogColor = {0.082f, 0.082f, 0.082f, 1.f};
    settings.FogDensity = 0.25f;
    settings.Skybox.SetColor("_Tint", {0.362718f, 0.51f, 0.53f, 1.f});
    // The whole text is compared, which fixes key order and the short float form together. The fog
    // switch and the ambient light are not set here, so they show the settings' defaults.
    EXPECT_EQ(SnapshotRender(settings).dump(),
              R"({"fog":true,"fogColor":[0.082,0.082,0.082,1.0],"fogDensity":0.25,"ambientLight":[0.2,0.2,0.2,1.0],)"
              R"("sky":{"_Tint":[0.362718,0.51,0.53,1.0]}})");
}

// Follows an agent through three states: path requested, path found, and object switched off.
TEST_F(SnapshotTest, AnAgentShowsItsDestinationRemainingDistanceAndPending) {
    engine::SceneObject& floor = _scene->CreateObject("Floor");
    floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
    // A box 1 high centred at y = -0.5 has its top at y = 0, and 20 wide it reaches from x = -10
    // to 10, so the destination at x = 5 lies on it.
    floor.AddComponent<engine::BoxCollider>().SetSize({20.f, 1.f, 20.f});
    // The mesh has to exist before the agent is given a destination.
    _engine.GetNavigation().BuildFrom(*_scene);
    engine::SceneObject& creature = _scene->CreateObject("Creature");
    auto& agent = creature.AddComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination({5.f, 0.f, 0.f}));
    // Takes a fresh snapshot at each call. The floor is object 0, so the creature is object 1 and
    // the agent its component 0.
    auto observables = [&] { return SnapshotObjects(*_scene)[1]["components"][0]["observables"]; };
    EXPECT_EQ(observables().dump(),
              R"({"isOnNavMesh":true,"destination":[5.0,0.0,0.0],"remainingDistance":null,"pathPending":true})");
    // One frame is enough to settle the path. Until then the remaining distance is null;
    // afterwards it is about 5, with a tolerance that leaves room for a first short move.
    _engine.Frame(0.02f);
    const auto running = observables();
    EXPECT_EQ(running["pathPending"], false);
    EXPECT_NEAR(running["remainingDistance"].get<double>(), 5.0, 0.1);
    creature.SetActive(false);
    // Once its object is inactive the agent is off the mesh, and its earlier destination is shown
    // as three nulls.
    EXPECT_EQ(observables().dump(),
              R"({"isOnNavMesh":false,"destination":[null,null,null],"remainingDistance":null,"pathPending":false})");
}

}  // namespace
}  // namespace hush::app

/*
 * Checks that the render block of a scene's JSON reaches the engine's render settings on load,
 * that a bad block stops the load, and that tweens move those settings over time. The first two
 * tests turn JSON into a registered scene and load it by name, so parsing, validation and
 * assignment run as one path. The third steps an empty scene frame by frame. In each test the
 * settings are read through the engine, before and after the step that should or should not change
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTweens.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

// Registers a scene built from a scene file's JSON, as the content loader would read it from disk.
void RegisterFileScene(Engine& engine, const std::string& name, nlohmann::json document) {
    // The document is captured by value because the builder runs later, when the scene is loaded;
    // the engine is captured by reference and has to outlive it. The path comes from the
    // document's own "scene" entry, not from `name`, so registering "Bad" with scene "bad" yields
    // the "scenes/bad.json" that the error messages start with.
    engine.Scenes().Register(name, [&engine, document](Scene& scene) {
        engine.Content().BuildScene(scene, document, "scenes/" + std::string(document["scene"]) + ".json");
    });
}

TEST(RenderSettings, EverySceneLoadTakesItsFilesLookAndKeepsTheSharedSky) {
    Engine engine;
    RegisterFileScene(engine, "Night",
                      {{"scene", "Night"},
                       {"render",
                        {{"fog", false}, {"fogColor", {0.1, 0.2, 0.3, 1}}, {"fogDensity", 0.25}, {"ambientLight", "#336699"}}},
                       {"objects", nlohmann::json::array()}});
    RegisterFileScene(engine, "Plain", {{"scene", "Plain"}, {"objects", nlohmann::json::array()}});
    // Taken once and read after both loads, so a load has to write into this same object and not
    // replace it.
    RenderSettings& settings = engine.GetRenderSettings();

    engine.Scenes().LoadSceneNow("Night");
    EXPECT_FALSE(settings.Fog);
    EXPECT_EQ(settings.FogColor, (Color{0.1f, 0.2f, 0.3f, 1.f}));
    EXPECT_FLOAT_EQ(settings.FogDensity, 0.25f);
    // Each hex pair is divided by 255: 0x33 is 51, and 51 / 255 = 0.2. Six digits leave alpha at
    // 1.
    EXPECT_EQ(settings.AmbientLight, (Color{0.2f, 0.4f, 0.6f, 1.f}));

    settings.Skybox.SetColor("_Tint", {0.06f, 0.06f, 0.06f, 1.f});
    engine.Scenes().LoadSceneNow("Plain");
    // A fresh instance supplies the expected values, so changing a default does not break this
    // test.
    const RenderSettings defaults;
    EXPECT_EQ(settings.Fog, defaults.Fog);
    EXPECT_EQ(settings.FogColor, defaults.FogColor);
    EXPECT_EQ(settings.FogDensity, defaults.FogDensity);
    EXPECT_EQ(settings.AmbientLight, defaults.AmbientLight);
    // The sky is a shared material: what the last scene left on it stays.
    EXPECT_EQ(settings.Skybox.GetColor("_Tint"), (Color{0.06f, 0.06f, 0.06f, 1.f}));
}

TEST(RenderSettings, ABadRenderValueFailsTheLoadAndLeavesTheLookAsItWas) {
    struct Case {
        nlohmann::json Render;
        std::string Message;
    };
    const Case cases[] = {
        {{{"fogDensity", 2}}, "scenes/bad.json: key 'render': key 'fogDensity' is 2, must be from 0 to 1"},
        {{{"fogDensity", -0.1}}, "scenes/bad.json: key 'render': key 'fogDensity' is -0.1, must be from 0 to 1"},
        {{{"fogColor", "#GG0000"}},
         "scenes/bad.json: key 'render': key 'fogColor' expects \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got "
         "string \"#GG0000\""},
        {{{"ambientLight", {2, 0, 0, 1}}},
         "scenes/bad.json: key 'render': key 'ambientLight' has a channel of 2, channels run from 0 to 1"},
        {{{"fog", "yes"}}, "scenes/bad.json: key 'render': key 'fog' expects true or false, got string \"yes\""},
        {{{"fogStart", 10}},
         "scenes/bad.json: key 'render': unknown key 'fogStart' (fog, fogColor, fogDensity, ambientLight)"},
        {nlohmann::json::array({1}),
         "scenes/bad.json: key 'render' expects an object with \"fog\", \"fogColor\", \"fogDensity\", "
         "\"ambientLight\", got array [1]"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Message);
        Engine engine;
        RegisterFileScene(engine, "Bad", {{"scene", "bad"}, {"render", each.Render}, {"objects", nlohmann::json::array()}});
        // Unlike the default, so a load that reset or half-applied the look before failing would
        // show. 0.125 is exact in binary, which lets the check after the load use plain equality.
        engine.GetRenderSettings().FogDensity = 0.125f;
        try {
            engine.Scenes().LoadSceneNow("Bad");
            ADD_FAILURE() << "the scene loaded";
        } catch (const ContentError& error) {
            EXPECT_EQ(std::string(error.what()), each.Message);
        }
        EXPECT_EQ(engine.GetRenderSettings().FogDensity, 0.125f);
    }
}

TEST(RenderSettings, TweensRunFromTheCurrentLookAndDieWithTheirOwner) {
    Engine engine;
    Scene& scene = testing::LoadCodeScene(engine, "Look", [](Scene&) {});
    SceneObject& owner = scene.CreateObject("Clock");
    RenderSettings& settings = engine.GetRenderSettings();
    settings.Skybox.SetColor("_Tint", {0.4f, 0.5f, 0.5f, 1.f});
    TweenFogColor(engine, owner.Watch(), {0.1f, 0.1f, 0.1f, 1.f}, 1.f).SetEase(Ease::Linear);
    TweenFogDensity(engine, owner.Watch(), 0.25f, 1.f).SetEase(Ease::Linear);
    TweenAmbientLight(engine, owner.Watch(), Color::Black(), 1.f).SetEase(Ease::Linear);
    TweenSkyColor(engine, owner.Watch(), "_Tint", {0.0f, 0.1f, 0.1f, 1.f}, 1.f).SetEase(Ease::Linear);
    // 25 frames of 0.02 s make 0.5 s of the 1 s tweens. With linear easing the fog's red channel
    // is then halfway from 0.5 to 0.1, which is 0.3.
    for (int i = 0; i < 25; ++i) engine.Frame(0.02f);
    // Half way: the start values were read at the first update (fog colour 0.5, density 0.01, tint 0.4).
    EXPECT_NEAR(settings.FogColor.r, 0.3f, 1e-4f);
    EXPECT_NEAR(settings.FogDensity, 0.13f, 1e-4f);
    EXPECT_NEAR(settings.AmbientLight.g, 0.1f, 1e-4f);
    EXPECT_NEAR(settings.Skybox.GetColor("_Tint").r, 0.2f, 1e-4f);
    scene.Destroy(owner);
    // Another full second, long enough for a surviving tween to reach its end value.
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    // The looser tolerance leaves room for one more step after the destroy: a frame moves the
    // fog's red by 0.4 * 0.02 = 0.008 and the density by 0.24 * 0.02 = 0.0048.
    EXPECT_NEAR(settings.FogColor.r, 0.3f, 0.01f);
    EXPECT_NEAR(settings.FogDensity, 0.13f, 0.005f);
    EXPECT_NEAR(settings.Skybox.GetColor("_Tint").r, 0.2f, 0.01f);
}

}  // namespace
}  // namespace hush::engine

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <memory>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Picture.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/window/Window.h"
#include "tests/support/TestWindow.h"

namespace hush::engine {
namespace {

constexpr int Width = 320;
constexpr int Height = 180;

float Brightness(Color c) { return (c.r + c.g + c.b) / 3.f; }

// The mean colour of a square of pixels around (x, y): the film grain averages out.
Color Patch(const Picture& picture, int x, int y, int half = 4) {
    Color sum = Color::Clear();
    int count = 0;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            const Color c = picture.At(x + dx, y + dy);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            ++count;
        }
    }
    return {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
}

// A window on a display of the test's own, the OpenGL renderer in an engine whose screen is the window's, and a
// running scene with a camera at the origin looking along +Z.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        _window = _testWindow.Open();
        ASSERT_NE(_window, nullptr);
        EngineOptions engineOptions;
        engineOptions.ScreenWidth = _window->DrawableSize().x;
        engineOptions.ScreenHeight = _window->DrawableSize().y;
        _engine = std::make_unique<Engine>(engineOptions);
        _engine->Log().AddSink(_log);
        _engine->SetRenderer(std::make_unique<GlRenderer>(*_engine));
        _engine->Scenes().Register("Render", [](Scene&) {});
        _scene = &_engine->Scenes().LoadSceneNow("Render");
        _camera = &_scene->CreateObject("Camera").AddComponent<Camera>();
        _engine->GetRenderSettings().Fog = false;
        _engine->GetRenderSettings().AmbientLight = Color{0.05f, 0.05f, 0.05f, 1.f};
    }
    void TearDown() override {
        if (_engine) _engine->Log().RemoveSink(_log);
        _engine.reset();
        _window.reset();
    }

    Picture Frame() {
        _engine->Frame(1.f / 60.f);
        Picture picture;
        EXPECT_TRUE(_engine->Renderer().Capture(picture));
        EXPECT_EQ(picture.Width, Width);
        EXPECT_EQ(picture.Height, Height);
        return picture;
    }

    MeshRenderer& Box(glm::vec3 position, const std::shared_ptr<Material>& material, glm::vec3 size = glm::vec3(1.f)) {
        SceneObject& object = _scene->CreateObject("Box");
        object.GetTransform().SetPosition(position);
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.Material = material;
        renderer.Size = size;
        return renderer;
    }

    // A torch in the camera's hand: a spot light along the view.
    Light& Torch() {
        Light& torch = _camera->Object().AddComponent<Light>();
        torch.Type = LightType::Spot;
        torch.Intensity = 2.f;
        torch.Range = 20.f;
        torch.SpotAngle = 40.f;
        return torch;
    }

    static std::shared_ptr<Material> Glowing(Color emission) {
        auto material = std::make_shared<Material>();
        material->Color = Color::Black();
        material->Emission = emission;
        return material;
    }

    RectTransform& Element(glm::vec2 min, glm::vec2 size, SceneObject* parent = nullptr, int sortOrder = 0) {
        auto& rect = _scene->CreateObject("Element", parent).AddComponent<RectTransform>();
        rect.AnchorMin = rect.AnchorMax = rect.Pivot = glm::vec2(0.f);
        rect.SizeDelta = size;
        rect.AnchoredPosition = min;
        rect.SortOrder = sortOrder;
        return rect;
    }

    testing::TestWindow _testWindow{Width, Height};
    std::unique_ptr<Window> _window;
    std::unique_ptr<Engine> _engine;
    MemoryLogSink _log;
    Scene* _scene = nullptr;
    Camera* _camera = nullptr;
};

TEST_F(GlRendererTest, EveryShaderCompilesAndLinksAndABrokenOneSaysWhy) {
    EXPECT_EQ(CompileEveryShader(), std::vector<std::string>());
    const std::string error = ShaderError("broken", "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                                          "#version 330 core\nout vec4 c;\nvoid main() { c = undefinedThing; }\n");
    EXPECT_NE(error.find("shader 'broken' (fragment) does not compile: "), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << "the driver's log is quoted: " << error;
}

TEST_F(GlRendererTest, TheSkyAtTheTopOfTheFrameTakesTheSkyMaterialsTint) {
    // Drawn at half the window's pixels and scaled up (as on a software rasteriser), and straight into the window.
    for (const float scale : {0.5f, 1.f}) {
        SCOPED_TRACE(scale);
        GlRendererOptions options;
        options.RenderScale = scale;
        _engine->SetRenderer(std::make_unique<GlRenderer>(*_engine, options));
        // The game's day and night tints.
        _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color{0.362718f, 0.51f, 0.53f, 1.f});
        const Color day = Patch(Frame(), Width / 2, 8);
        _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color{0.063f, 0.063f, 0.063f, 1.f});
        const Color night = Patch(Frame(), Width / 2, 8);
        EXPECT_GT(Brightness(day), 0.15f);
        EXPECT_GT(day.b, day.r) << "a day's sky is bluish up high";
        EXPECT_LT(Brightness(night), 0.05f);
        EXPECT_GT(Brightness(day), 4.f * Brightness(night));
    }
}

TEST_F(GlRendererTest, AMeshShowsItsColourNearAndTheFogsFarAway) {
    MeshRenderer& box = Box({0.f, 0.f, 3.f}, Glowing(Color{0.9f, 0.1f, 0.1f, 1.f}));
    RenderSettings& settings = _engine->GetRenderSettings();
    settings.Fog = true;
    settings.FogDensity = 0.02f;
    settings.FogColor = Color{0.1f, 0.6f, 0.1f, 1.f};
    const Color near = Patch(Frame(), Width / 2, Height / 2);
    EXPECT_GT(near.r, 0.6f);
    EXPECT_LT(near.g, 0.3f);

    box.Object().GetTransform().SetPosition({0.f, 0.f, 90.f});
    box.Size = glm::vec3(40.f);
    settings.FogDensity = 0.2f;
    const Color far = Patch(Frame(), Width / 2, Height / 2);
    EXPECT_GT(far.g, 0.5f) << "ninety metres into thick fog, the fog's colour is all that is left";
    EXPECT_LT(far.r, 0.2f);
}

TEST_F(GlRendererTest, FogPastTheDensityThatHidesTheSkyShowsOnlyItsColourAndTheTorchsBeam) {
    RenderSettings& settings = _engine->GetRenderSettings();
    settings.Fog = true;
    settings.FogDensity = 0.25f;
    settings.FogColor = Color{0.1f, 0.3f, 0.1f, 1.f};
    settings.Skybox.SetColor("_Tint", Color{0.362718f, 0.51f, 0.53f, 1.f});
    const Color day = Patch(Frame(), Width / 2, Height / 2);
    settings.Skybox.SetColor("_Tint", Color{0.063f, 0.063f, 0.063f, 1.f});
    const Picture dark = Frame();
    const Color night = Patch(dark, Width / 2, Height / 2);
    EXPECT_NEAR(day.r, 0.1f, 0.02f);
    EXPECT_NEAR(day.g, 0.3f, 0.02f);
    EXPECT_NEAR(Brightness(day), Brightness(night), 0.01f) << "the sky's own tint no longer shows";

    Torch();
    const Picture beam = Frame();
    EXPECT_GT(Brightness(Patch(beam, Width / 2, Height / 2)), Brightness(night) + 0.05f) << "the beam glows in the fog";
    EXPECT_NEAR(Brightness(Patch(beam, 12, Height / 2)), Brightness(Patch(dark, 12, Height / 2)), 0.02f)
        << "outside the cone the fog stays as it was";
}

TEST_F(GlRendererTest, ASphereSmallOnTheScreenKeepsItsSizeAndShape) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    // A black wall behind, so that no star of the night sky counts as a pixel beyond the outline.
    auto black = std::make_shared<Material>();
    black->Color = Color::Black();
    Box({0.f, 0.f, 40.f}, black, {200.f, 200.f, 1.f});
    // A sphere a metre across, at distances where it is drawn whole (at 1.5 m, 52 pixels across), with 12 segments
    // around (2.5 m) and with 8 (6 and 14 m).
    for (const float distance : {1.5f, 2.5f, 6.f, 14.f}) {
        SCOPED_TRACE(distance);
        MeshRenderer& ball = Box({0.f, 0.f, distance}, Glowing(Color::White()));
        ball.Mesh.Name = "Sphere";
        const Picture picture = Frame();
        ball.SetEnabled(false);
        // The disc it should cover: the sphere's outline seen from the camera (a 60 degree view, 180 pixels high).
        const float focal = static_cast<float>(Height) * 0.5f / std::tan(glm::radians(_camera->FieldOfView * 0.5f));
        const float radius = focal * 0.5f / std::sqrt(distance * distance - 0.25f);
        // A pixel of the 3D picture in the window's pixels: on a software rasteriser it is drawn at half size and each
        // of its pixels fills 2 x 2 of the window's, so the outline is as exact as one of its pixels.
        const float pixel = 1.f / dynamic_cast<GlRenderer&>(_engine->Renderer()).RenderScale();
        int lit = 0;
        int outside = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (Brightness(picture.At(x, y)) < 0.5f) continue;
                ++lit;
                const float dx = static_cast<float>(x) + 0.5f - Width * 0.5f;
                const float dy = static_cast<float>(y) + 0.5f - Height * 0.5f;
                if (std::sqrt(dx * dx + dy * dy) > radius + 1.5f * pixel) ++outside;
            }
        }
        const float disc = 3.14159265f * radius * radius;
        EXPECT_GT(static_cast<float>(lit), 0.85f * disc);
        EXPECT_LT(static_cast<float>(lit), 1.1f * disc + 8.f);
        EXPECT_EQ(outside, 0) << "round: no pixel beyond its outline";
    }
}

// A wall 60 m long is drawn in columns (x = -22.5, -15, -7.5, 0, 7.5, ... between them): whole, and lit by a lamp
// standing where two columns meet as by one anywhere else.
TEST_F(GlRendererTest, AMeshLargerThanACellIsDrawnWholeAndLitAcrossItsCells) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    // 12 m away, the wall spans the view's width and 8 m of its height (52 pixels above and below the middle).
    MeshRenderer& wall = Box({0.f, 0.f, 12.f}, Glowing(Color::White()), {60.f, 8.f, 0.2f});
    const Picture glowing = Frame();
    // A gap shows the black sky behind; the darkest the wall itself gets is about 0.35, in the corners (the vignette
    // and the grain).
    int gaps = 0;
    for (int y = Height / 2 - 40; y < Height / 2 + 40; ++y) {
        for (int x = 0; x < Width; ++x) gaps += Brightness(glowing.At(x, y)) < 0.2f ? 1 : 0;
    }
    EXPECT_EQ(gaps, 0) << "no pixel is lost between two columns";

    auto grey = std::make_shared<Material>();
    grey->Color = Color{0.8f, 0.8f, 0.8f, 1.f};
    wall.Material = grey;
    Light& lamp = _scene->CreateObject("Lamp").AddComponent<Light>();
    lamp.Object().GetTransform().SetPosition({0.f, 0.f, 11.f});
    lamp.Intensity = 3.f;
    lamp.Range = 2.f;
    const Picture lit = Frame();
    const float focal = static_cast<float>(Height) * 0.5f / std::tan(glm::radians(_camera->FieldOfView * 0.5f));
    const auto at = [&](float metres) {
        return Brightness(Patch(lit, Width / 2 + static_cast<int>(std::round(metres / 12.f * focal)), Height / 2, 2));
    };
    const float left = at(-0.8f);
    const float right = at(0.8f);
    EXPECT_GT(left, 0.1f);
    EXPECT_GT(right, 0.1f);
    // Unlit, a side would read the ambient light's 0.04; the grain moves either by a few hundredths.
    EXPECT_NEAR(left, right, 0.05f) << "both columns are lit by the lamp between them";
    EXPECT_LT(at(-6.f), 0.05f) << "out of the lamp's reach";
    EXPECT_LT(at(6.f), 0.05f) << "out of the lamp's reach";
}

TEST_F(GlRendererTest, EachMeshIsLitByTheLampsWithinItsReachAndOnlyThose) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    auto grey = std::make_shared<Material>();
    grey->Color = Color{0.8f, 0.8f, 0.8f, 1.f};
    // Three walls side by side, a lamp of its own colour in front of the outer two, the middle one out of both's reach.
    for (const float x : {-3.f, 0.f, 3.f}) Box({x, 0.f, 6.f}, grey, {2.f, 2.f, 0.2f});
    const auto lamp = [&](float x, Color color) {
        Light& light = _scene->CreateObject("Lamp").AddComponent<Light>();
        light.Object().GetTransform().SetPosition({x, 0.f, 5.f});
        light.Color = color;
        light.Intensity = 3.f;
        light.Range = 2.f;
    };
    lamp(-3.f, Color{1.f, 0.f, 0.f, 1.f});
    lamp(3.f, Color{0.f, 0.f, 1.f, 1.f});
    const Picture picture = Frame();
    // The walls at x = -3, 0 and 3 six metres away, in a 60 degree view 180 pixels high.
    const int step = static_cast<int>(std::round(3.f / 6.f * (Height * 0.5f) / std::tan(glm::radians(30.f))));
    const Color left = Patch(picture, Width / 2 - step, Height / 2, 2);
    const Color middle = Patch(picture, Width / 2, Height / 2, 2);
    const Color right = Patch(picture, Width / 2 + step, Height / 2, 2);
    EXPECT_GT(left.r, 0.2f);
    EXPECT_LT(left.b, 0.1f) << "the blue lamp is out of the left wall's reach";
    EXPECT_GT(right.b, 0.2f);
    EXPECT_LT(right.r, 0.1f) << "the red lamp is out of the right wall's reach";
    EXPECT_LT(Brightness(middle), 0.1f) << "neither lamp reaches the middle wall";
}

// The mesh programs take their constants through the vertices where they fit, else as uniforms: a lit, fogged,
// grimy, glossy and glowing scene looks the same either way.
TEST_F(GlRendererTest, ConstantsThroughTheVerticesOrAsUniformsGiveTheSamePicture) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color{0.2f, 0.2f, 0.3f, 1.f});
    _engine->GetRenderSettings().Fog = true;
    _engine->GetRenderSettings().FogDensity = 0.06f;
    _engine->GetRenderSettings().FogColor = Color{0.1f, 0.1f, 0.12f, 1.f};
    auto grime = std::make_shared<Material>();
    grime->Color = Color{0.8f, 0.75f, 0.7f, 1.f};
    grime->Noise = 1.f;
    grime->Glossiness = 0.6f;
    Box({0.f, 0.f, 6.f}, grime, {12.f, 6.f, 0.2f});
    Box({1.5f, -0.5f, 4.f}, Glowing(Color{0.9f, 0.6f, 0.1f, 1.f}), glm::vec3(0.4f));
    Box({-1.5f, 0.5f, 4.5f}, grime, glm::vec3(0.8f)).Object().GetTransform().SetEulerAngles({20.f, 35.f, 0.f});
    Torch();
    const auto lamp = [&](glm::vec3 at, Color color) {
        Light& light = _scene->CreateObject("Lamp").AddComponent<Light>();
        light.Object().GetTransform().SetPosition(at);
        light.Color = color;
        light.Intensity = 3.f;
        light.Range = 4.f;
    };
    lamp({-3.f, 1.f, 5.f}, Color{1.f, 0.2f, 0.1f, 1.f});
    lamp({3.f, -1.f, 5.f}, Color{0.1f, 0.3f, 1.f, 1.f});
    const Picture through = Frame();

    // What is compared shows every part: the red and the blue lamp, the glow, the torch's pool.
    EXPECT_GT(Patch(through, Width / 4, Height / 2).r, Patch(through, Width / 4, Height / 2).b + 0.05f);
    EXPECT_GT(Patch(through, Width * 3 / 4, Height * 5 / 8).b, Patch(through, Width * 3 / 4, Height * 5 / 8).r);
    EXPECT_GT(Brightness(Patch(through, Width / 2, Height / 2)), 0.2f);

    GlRendererOptions uniforms;
    uniforms.ConstantsThroughVertices = false;
    _engine->SetRenderer(std::make_unique<GlRenderer>(*_engine, uniforms));
    const Picture asUniforms = Frame();
    // Patches of 11 x 11 pixels, the grain averaged out.
    float worst = 0.f;
    for (int y = 10; y < Height - 10; y += 20) {
        for (int x = 10; x < Width - 10; x += 20) {
            const Color p = Patch(through, x, y, 5);
            const Color q = Patch(asUniforms, x, y, 5);
            worst = std::max({worst, std::fabs(p.r - q.r), std::fabs(p.g - q.g), std::fabs(p.b - q.b)});
        }
    }
    EXPECT_LT(worst, 0.02f);
}

TEST_F(GlRendererTest, OnlyTheOutsideOfAClosedMeshIsDrawn) {
    Box({0.f, 0.f, 0.f}, Glowing(Color::White()), glm::vec3(4.f));
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    EXPECT_LT(Brightness(Patch(Frame(), Width / 2, Height / 2)), 0.1f) << "inside the box its faces turn away";
    _camera->Object().GetTransform().SetPosition({0.f, 0.f, -10.f});
    EXPECT_GT(Brightness(Patch(Frame(), Width / 2, Height / 2)), 0.8f) << "from outside it is seen";
}

TEST_F(GlRendererTest, TheTorchLightsWhatItPointsAtAndNothingBehindIt) {
    auto wall = std::make_shared<Material>();
    wall->Color = Color{0.8f, 0.8f, 0.8f, 1.f};
    Box({0.f, 0.f, 4.f}, wall, {10.f, 10.f, 0.2f});
    const float dark = Brightness(Patch(Frame(), Width / 2, Height / 2));

    Light& torch = Torch();
    const Picture lit = Frame();
    EXPECT_GT(Brightness(Patch(lit, Width / 2, Height / 2)), dark + 0.3f);
    EXPECT_LT(Brightness(Patch(lit, 12, Height / 2)), dark + 0.1f) << "outside the cone the wall stays dark";

    _camera->Object().GetTransform().SetEulerAngles({0.f, 180.f, 0.f});
    _camera->Object().GetTransform().SetPosition({0.f, 0.f, 8.f});
    torch.SetEnabled(false);
    Light& lamp = _scene->CreateObject("Lamp").AddComponent<Light>();
    lamp.Object().GetTransform().SetPosition({0.f, 0.f, 1.f});
    lamp.Range = 10.f;
    lamp.Intensity = 3.f;
    EXPECT_LT(Brightness(Patch(Frame(), Width / 2, Height / 2)), dark + 0.05f)
        << "a lamp on the far side lights the side that faces it, not this one";
}

TEST_F(GlRendererTest, TheUiIsDrawnOverThePictureInDrawOrderTopRowFirst) {
    Box({0.f, 0.f, 3.f}, Glowing(Color{0.9f, 0.1f, 0.1f, 1.f}));
    // A panel over the centre, and a system dialog above it over its left half.
    Element({100.f, 50.f}, {120.f, 80.f}).Object().AddComponent<Image>().Color = Color{0.f, 0.f, 1.f, 1.f};
    Element({100.f, 50.f}, {60.f, 80.f}, nullptr, 32000).Object().AddComponent<Image>().Color =
        Color{0.f, 1.f, 0.f, 1.f};
    // A marker in the top-left corner of the UI's bottom-left-origin space.
    Element({0.f, Height - 10.f}, {10.f, 10.f}).Object().AddComponent<Image>().Color = Color::White();
    const Picture picture = Frame();
    EXPECT_EQ(picture.At(200, 90), (Color{0.f, 0.f, 1.f, 1.f})) << "the panel hides the red box exactly";
    EXPECT_EQ(picture.At(120, 90), (Color{0.f, 1.f, 0.f, 1.f})) << "the higher sort order is drawn above";
    EXPECT_EQ(picture.At(3, 3), Color::White()) << "the screen's top is the picture's first row";
}

// The pictures the game paints in code are made ahead, one a frame from the second frame on, before anything shows
// them: none is painted in the frame that first shows it.
TEST_F(GlRendererTest, PicturesPaintedInCodeAreMadeAheadOneAFrameFromTheSecond) {
    int made = 0;
    for (const char* name : {"test/First", "test/Second"}) {
        _engine->Pictures().Register(name, [&made] {
            ++made;
            return Picture(8, 8, Color::White());
        });
    }
    (void)Frame();
    EXPECT_EQ(made, 0) << "the first frame is shown as soon as it can be";
    (void)Frame();
    EXPECT_LE(made, 1) << "one a frame";
    for (int frame = 0; frame < 20; ++frame) (void)Frame();
    EXPECT_EQ(made, 2);
    for (int frame = 0; frame < 20; ++frame) (void)Frame();
    EXPECT_EQ(made, 2) << "each once";
}

TEST_F(GlRendererTest, TextIsDrawnInItsRectangleAndASlidersFillFollowsItsValue) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    Text& text = Element({20.f, 100.f}, {200.f, 60.f}).Object().AddComponent<Text>();
    text.SetText("HUSH");
    text.FontSize = 40;
    text.Color = Color::White();
    text.Alignment = TextAlignment::MiddleLeft;

    RectTransform& track = Element({20.f, 20.f}, {200.f, 20.f});
    Slider& slider = track.Object().AddComponent<Slider>();
    slider.MaxValue = 10.f;
    auto& fill = _scene->CreateObject("Fill", &track.Object()).AddComponent<RectTransform>();
    fill.AnchorMin = glm::vec2(0.f);
    fill.AnchorMax = glm::vec2(1.f);
    fill.SizeDelta = glm::vec2(0.f);
    fill.Object().AddComponent<Image>().Color = Color::White();
    slider.FillRect = MakeHandle(&fill);

    const auto whiteInRow = [](const Picture& picture, int row, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) count += Brightness(picture.At(x, row)) > 0.9f ? 1 : 0;
        return count;
    };
    slider.SetValue(2.f);
    Picture picture = Frame();
    EXPECT_NEAR(whiteInRow(picture, Height - 30, 20, 220), 40, 2) << "a fifth of the track";
    int textPixels = 0;
    for (int y = Height - 160; y < Height - 100; ++y) textPixels += whiteInRow(picture, y, 20, 220);
    EXPECT_GT(textPixels, 200) << "the letters are drawn";
    EXPECT_EQ(whiteInRow(picture, Height - 130, 160, 220), 0) << "four letters at 40 px stay left of x = 160";

    slider.SetValue(7.f);
    picture = Frame();
    EXPECT_NEAR(whiteInRow(picture, Height - 30, 20, 220), 140, 2);
}

// Flat fills and text are drawn by different programs, in the order the UI gives: text over a panel shows, and a
// panel over the text hides it.
TEST_F(GlRendererTest, FlatFillsAndTextAreDrawnInTheirOrder) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    Element({20.f, 100.f}, {200.f, 60.f}).Object().AddComponent<Image>().Color = Color{0.3f, 0.3f, 0.3f, 1.f};
    Text& text = Element({20.f, 100.f}, {200.f, 60.f}, nullptr, 1).Object().AddComponent<Text>();
    text.SetText("HUSH HUSH");
    text.FontSize = 40;
    text.Color = Color::White();
    text.Alignment = TextAlignment::MiddleLeft;
    Element({120.f, 100.f}, {100.f, 60.f}, nullptr, 2).Object().AddComponent<Image>().Color = Color::Black();
    const Picture picture = Frame();
    int left = 0;
    int right = 0;
    for (int y = Height - 160; y < Height - 100; ++y) {
        for (int x = 20; x < 220; ++x) {
            const bool white = Brightness(picture.At(x, y)) > 0.9f;
            (x < 120 ? left : right) += white ? 1 : 0;
        }
    }
    EXPECT_GT(left, 200) << "the letters show over the grey panel";
    EXPECT_EQ(right, 0) << "the black panel drawn after them hides them";
    EXPECT_NEAR(Brightness(picture.At(60, Height - 101)), 0.3f, 0.02f) << "the grey panel, below the letters";
}

// A picture shown whole at a whole number of times its size repeats each of its pixels (as sharp as it is); at any
// other size it is blended smoothly.
TEST_F(GlRendererTest, APictureAtTwiceItsSizeRepeatsItsPixelsAndAtOtherSizesIsSmooth) {
    _engine->GetRenderSettings().Skybox.SetColor("_Tint", Color::Black());
    _engine->Pictures().Register("test/Stripes", [] {
        Picture stripes(16, 16, Color::Black());
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; x += 2) stripes.Set(x, y, Color::White());
        }
        return stripes;
    });
    Image& image = Element({40.f, 40.f}, {32.f, 32.f}).Object().AddComponent<Image>();
    image.Picture.Name = "test/Stripes";
    // Brightnesses that are neither the black nor the white of the stripes, along a row of the picture.
    const auto between = [](const Picture& picture, int from, int count) {
        int blended = 0;
        for (int x = from; x < from + count; ++x) {
            const float brightness = Brightness(picture.At(x, Height - 56));
            blended += brightness > 0.1f && brightness < 0.9f ? 1 : 0;
        }
        return blended;
    };
    // Pictures are made ahead of the frame that shows them.
    for (int frame = 0; frame < 3; ++frame) (void)Frame();
    const Picture twice = Frame();
    EXPECT_EQ(between(twice, 40, 32), 0) << "two columns of the window for each of the picture";
    EXPECT_GT(Brightness(twice.At(40, Height - 56)), 0.9f);
    EXPECT_LT(Brightness(twice.At(42, Height - 56)), 0.1f);

    image.Object().GetComponent<RectTransform>()->SizeDelta = {24.f, 24.f};
    EXPECT_GT(between(Frame(), 40, 24), 8) << "one and a half times its size, the stripes blend";
}

TEST_F(GlRendererTest, AMeshThatCannotBeHadIsSkippedWithOneWarning) {
    MeshRenderer& prop = Box({0.f, 0.f, 3.f}, Glowing(Color::White()));
    prop.Mesh.Name = "Teapot";
    Frame();
    Frame();
    int warnings = 0;
    for (const LogLine& line : _log.Lines) {
        if (line.Level == LogLevel::Warning && line.Text.find("mesh 'Teapot'") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace hush::engine

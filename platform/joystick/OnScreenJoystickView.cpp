/*
 * Draws the stick from the state that OnScreenJoystick exposes, and never changes that state. The
 * constructor registers the painters of the two pictures and subscribes to FrameReady. On each of
 * those events Update() makes sure the objects exist in the active scene, calling Build() if they
 * don't, and then sets the size, position and colour of both discs again, so a changed screen size
 * needs no separate handling.
 */
#include "platform/joystick/OnScreenJoystickView.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/PictureCanvas.h"
#include "engine/render/PictureLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::platform {

namespace {

constexpr const char* BasePicture = "platform/StickBase";
constexpr const char* KnobPicture = "platform/StickKnob";
// Where the idle ring waits, as shares of the screen.
constexpr glm::vec2 RestingPlace{0.16f, 0.26f};
constexpr float IdleAlpha = 0.25f;
constexpr float HeldAlpha = 0.6f;

// A disc of radius 62 centred in 128 pixels leaves a margin of 2 on each side; Knob() keeps the
// same margin with 30 in 64.
engine::Picture Ring() {
    engine::Picture picture(128, 128);
    engine::PictureCanvas canvas(picture);
    canvas.Circle({64.f, 64.f}, 62.f, engine::Color{1.f, 1.f, 1.f, 0.18f});
    canvas.Ring({64.f, 64.f}, 60.f, 4.f, engine::Color::White());
    return picture;
}

engine::Picture Knob() {
    engine::Picture picture(64, 64);
    engine::PictureCanvas canvas(picture);
    canvas.Circle({32.f, 32.f}, 30.f, engine::Color::White());
    return picture;
}

engine::RectTransform& Disc(engine::Scene& scene, engine::SceneObject& parent, const char* name, const char* picture) {
    engine::SceneObject& object = scene.CreateObject(name, &parent);
    auto& rect = object.AddComponent<engine::RectTransform>();
    // Both anchors sit on the parent's bottom-left corner, so SizeDelta is the disc's whole size
    // and AnchoredPosition can take screen pixels directly, as the root covers the screen.
    rect.AnchorMin = rect.AnchorMax = glm::vec2(0.f);
    auto& image = object.AddComponent<engine::Image>();
    image.Picture.Name = picture;
    image.RaycastTarget = false;
    return rect;
}

}  // namespace

OnScreenJoystickView::OnScreenJoystickView(engine::Engine& engine, OnScreenJoystick& stick)
    : _engine(engine), _stick(stick), _frameReady(engine.GetInput().FrameReady.Subscribe([this] { Update(); })) {
    // These names must match the ones Disc() gives to the images, which refer to their picture by
    // name only.
    engine.Pictures().Register(BasePicture, Ring);
    engine.Pictures().Register(KnobPicture, Knob);
}

void OnScreenJoystickView::Build() {
    engine::Scene* scene = _engine.ActiveScene();
    if (!scene) return;
    engine::SceneObject& root = scene->CreateObject("OnScreenJoystick");
    auto& rect = root.AddComponent<engine::RectTransform>();
    // Anchors on opposite corners with no extra size stretch the root over the whole screen.
    rect.AnchorMin = glm::vec2(0.f);
    rect.AnchorMax = glm::vec2(1.f);
    rect.SizeDelta = glm::vec2(0.f);
    rect.SortOrder = SortOrder;
    _root = root.GetHandle();
    _base = engine::MakeHandle(&Disc(*scene, root, "Base", BasePicture));
    _knob = engine::MakeHandle(&Disc(*scene, root, "Knob", KnobPicture));
}

void OnScreenJoystickView::Update() {
    // Tested before anything is built, so a session without a touch screen creates no objects.
    if (_engine.GetInput().GetPlayDevice() != engine::PlayDevice::TouchScreen) return;
    engine::SceneObject* root = _root.Get();
    // Each scene that loads gets its own; one destroyed by something else is made again.
    if (!root || root->IsDestroyed() || &root->GetScene() != _engine.ActiveScene()) {
        Build();
        root = _root.Get();
        // Build() creates nothing while no scene is active, so the handle can still be empty here.
        if (!root) return;
    }
    engine::RectTransform* base = _base.Get();
    engine::RectTransform* knob = _knob.Get();
    if (!base || !knob) return;
    const engine::Screen& screen = _engine.GetScreen();
    const glm::vec2 size(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    const float radius = _stick.Radius();
    const bool held = _stick.IsHeld();
    // On a 1280 x 720 screen the idle centre is (204.8, 187.2); with a radius of 108 the ring ends
    // at x = 312.8, well inside the left half.
    const glm::vec2 centre = held ? _stick.Centre() : RestingPlace * size;
    // Both are placed by their centres (the pivot's default) from the screen's bottom-left corner.
    base->SizeDelta = glm::vec2(radius * 2.f);
    base->AnchoredPosition = centre;
    knob->SizeDelta = glm::vec2(radius * 0.9f);
    // HandlePosition() can't serve the idle knob: after a release it still gives the last touch's
    // centre, which the stick keeps.
    knob->AnchoredPosition = held ? _stick.HandlePosition() : centre;
    const float alpha = held ? HeldAlpha : IdleAlpha;
    // The image is used without a null check because Disc() adds one to each object it makes.
    base->Object().GetComponent<engine::Image>()->Color = engine::Color{1.f, 1.f, 1.f, alpha};
    knob->Object().GetComponent<engine::Image>()->Color = engine::Color{1.f, 1.f, 1.f, alpha};
}

}  // namespace hush::platform

/*
 * Fades a picture in, holds it, fades it out and then destroys its object. Awake starts the first
 * fade, FixedUpdate times the hold, and ReclaimEntity starts the second fade, whose completion
 * does the destroying. The tweens reach the image through a handle, so a step that finds it gone
 * changes nothing.
 */
#include "night/Window.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace hush {

namespace {

// Differs from Opaque in alpha alone, so a fade between the two changes opacity and not the tint.
constexpr engine::Color Clear{1.f, 1.f, 1.f, 0.f};
constexpr engine::Color Opaque{1.f, 1.f, 1.f, 1.f};

engine::TweenHandle FadeTo(engine::Engine& engine, engine::Image& image, engine::Color to, float seconds) {
    const engine::Handle<engine::Image> target = engine::MakeHandle(&image);
    return engine.Tweens().To(
        image.Watch(), [target] { return target ? target->Color : Clear; },
        [target](engine::Color color) {
            if (target) target->Color = color;
        },
        to, seconds);
}

}  // namespace

void WindowScream::Register(engine::ComponentType& type) {
    type.Field("_timeToReclaim", &WindowScream::_timeToReclaim).Range(0.1, 3);
    type.Validate<WindowScream>([](const WindowScream& window) {
        if (!window.Object().GetComponent<engine::Image>())
            engine::ThrowFieldError("needs an Image on its own object (the picture it fades)");
    });
    type.Observable<WindowScream>("_fixedTime", [](const WindowScream& w) { return w._fixedTime; });
}

void WindowScream::Awake() {
    _image = engine::MakeHandle(GetComponent<engine::Image>());
    engine::Image* image = _image.Get();
    if (!image) return;
    image->Color = Clear;
    // With the default 0.5 s the picture is full at about 0.25 s, starts to fade at 0.5 s and is
    // gone at about 0.75 s.
    FadeTo(GetEngine(), *image, Opaque, _timeToReclaim * 0.5f);
}

void WindowScream::FixedUpdate() {
    _fixedTime += GetEngine().GetTime().DeltaTime();
    if (_fixedTime >= _timeToReclaim) {
        _fixedTime = 0.f;
        ReclaimEntity();
    }
}

void WindowScream::ReclaimEntity() {
    // FixedUpdate goes on counting during the fade-out, and the method is public, so a repeated
    // call must not start a second fade.
    if (_reclaiming) return;
    _reclaiming = true;
    engine::Image* image = _image.Get();
    if (!image) {
        GetScene().Destroy(Object());
        return;
    }
    const engine::Handle<engine::SceneObject> self = Object().GetHandle();
    FadeTo(GetEngine(), *image, Clear, _timeToReclaim * 0.5f).OnComplete([self] {
        if (engine::SceneObject* object = self.Get()) object->GetScene().Destroy(*object);
    });
}

}  // namespace hush

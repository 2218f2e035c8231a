/*
 * Lets keys press the button on the same object. Awake() turns the authored names into key codes
 * once, and Update() polls those codes each frame, then casts a ray at the button's centre before
 * it presses anything.
 */
#include "player/ButtonKeys.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace hush {

namespace {

// The walk starts at the object itself, so an object counts as being under itself.
bool IsUnder(const engine::SceneObject& object, const engine::SceneObject& root) {
    for (const engine::SceneObject* at = &object; at; at = at->Parent()) {
        if (at == &root) return true;
    }
    return false;
}

}  // namespace

void ButtonKeys::Register(engine::ComponentType& type) {
    type.Field("Keys", &ButtonKeys::Keys);
    type.Validate<ButtonKeys>([](const ButtonKeys& keys) {
        for (const std::string& name : keys.Keys) {
            if (!engine::KeyFromName(name))
                engine::ThrowFieldError("field 'Keys' names '" + name + "', which is not a key");
        }
    });
}

void ButtonKeys::Awake() {
    // Cleared first so that a repeated Awake() doesn't add the same keys twice.
    _keys.clear();
    for (const std::string& name : Keys) {
        if (const auto key = engine::KeyFromName(name)) _keys.push_back(*key);
    }
}

void ButtonKeys::Update() {
    const engine::Input& input = GetEngine().GetInput();
    bool pressed = false;
    // Several keys going down in one frame fold into a single flag, so the button is pressed once.
    for (const engine::Key key : _keys) pressed = pressed || input.GetKeyDown(key);
    if (!pressed) return;
    engine::Button* button = GetComponent<engine::Button>();
    const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
    if (!button || !rect) return;
    // What a click at the button's centre would reach: the button itself, or something drawn over it.
    const engine::Component* hit = GetEngine().Events().Raycast(rect->ScreenRect().Center());
    // A hit on a child, such as a label, counts as the button; a hit elsewhere, or none, drops the
    // key press.
    if (!hit || !IsUnder(hit->Object(), Object())) return;
    button->Press();
}

}  // namespace hush

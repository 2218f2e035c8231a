/*
 * Turns mouse motion into queued touch events that carry one fixed finger id. Start loads the
 * saved sensitivity; after that each Update sets the cursor state and queues at most one event.
 * `_fingerDown` is shared by Update, Lift and OnDisable, and pairs each Began with a single Ended.
 * Initialize has to supply the pause provider before looking can begin.
 */
#include "player/DesktopLook.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Cursor.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"

namespace hush {

namespace {

constexpr float LowestSensitivity = 0.05f;
constexpr float HighestSensitivity = 5.f;

}  // namespace

void DesktopLook::Register(engine::ComponentType& type) {
    type.Field("Sensitivity", &DesktopLook::Sensitivity).Range(LowestSensitivity, HighestSensitivity);
    type.Field("SensitivitySlider", &DesktopLook::SensitivitySlider);
    type.Field("SettingsRow", &DesktopLook::SettingsRow);
    type.Method("SetSensitivity", &DesktopLook::SetSensitivity);
    type.Observable<DesktopLook>("IsLooking", [](const DesktopLook& look) { return look.IsLooking(); });
}

void DesktopLook::Initialize(IPauseProvider& pauseProvider) { _pauseProvider = &pauseProvider; }

void DesktopLook::SetSensitivity(float sensitivity) {
    Sensitivity = std::clamp(sensitivity, LowestSensitivity, HighestSensitivity);
    GetEngine().Prefs().SetFloat(SensitivityKey, Sensitivity);
}

void DesktopLook::Start() {
    // The authored value is the fallback when none is saved. The clamp also covers a stored number
    // out of range: 9 becomes 5.
    Sensitivity =
        std::clamp(GetEngine().Prefs().GetFloat(SensitivityKey, Sensitivity), LowestSensitivity, HighestSensitivity);
    // Set without notifying, so showing the loaded value does not count as a change made by the
    // user.
    if (engine::Slider* slider = SensitivitySlider.Get()) slider->SetValueWithoutNotify(Sensitivity);
    if (engine::SceneObject* row = SettingsRow.Get())
        row->SetActive(GetEngine().GetInput().GetPlayDevice() == engine::PlayDevice::MouseAndKeyboard);
}

void DesktopLook::Update() {
    engine::Engine& engine = GetEngine();
    engine::Input& input = engine.GetInput();
    if (input.GetPlayDevice() != engine::PlayDevice::MouseAndKeyboard) return;
    // Without a pause provider this is false, so the cursor stays free until Initialize has run.
    const bool looking = _pauseProvider && !_pauseProvider->IsPause();
    engine.GetCursor().SetLocked(looking);
    engine.GetCursor().SetVisible(!looking);
    if (!looking) {
        Lift();
        return;
    }
    // The finger's place only decides which half it began on; the look reads its movement.
    if (!_fingerDown) {
        input.QueueTouch(LookFingerId, engine::TouchPhase::Began, FingerPlace());
        _fingerDown = true;
        // Motion from this frame is dropped: the finger lands first and drags from the next Update
        // on.
        return;
    }
    // At sensitivity 0.5 a mouse move of (10, -4) drags the finger by (5, -2); a still mouse
    // queues nothing.
    const glm::vec2 moved = input.MouseDelta() * Sensitivity;
    if (moved != glm::vec2(0.f)) input.QueueTouch(LookFingerId, engine::TouchPhase::Moved, FingerPlace(), moved);
}

void DesktopLook::OnDisable() {
    // Ends the touch here because Update, which would otherwise lift the finger, does not run
    // while the component is disabled.
    Lift();
    if (GetEngine().GetInput().GetPlayDevice() == engine::PlayDevice::MouseAndKeyboard) {
        GetEngine().GetCursor().SetLocked(false);
        GetEngine().GetCursor().SetVisible(true);
    }
}

void DesktopLook::Lift() {
    // Update calls this on every paused frame; the flag lets only the first call queue an Ended.
    if (!_fingerDown) return;
    GetEngine().GetInput().QueueTouch(LookFingerId, engine::TouchPhase::Ended, FingerPlace());
    _fingerDown = false;
}

glm::vec2 DesktopLook::FingerPlace() const {
    const engine::Screen& screen = GetEngine().GetScreen();
    // On a 1920 by 1080 screen this is (1440, 540), well inside the right half.
    return {static_cast<float>(screen.Width()) * 0.75f, static_cast<float>(screen.Height()) * 0.5f};
}

}  // namespace hush

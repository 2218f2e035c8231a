#pragma once

#include <glm/vec2.hpp>

#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
class Slider;
}  // namespace hush::engine

namespace hush {

// The desktop's mouse look. While the game runs (not paused) in a run played with a mouse, the cursor is hidden
// and locked to the window, and the mouse's motion drags a finger of its own on the right half of the screen: the
// camera look follows it as it follows a real finger there, so the mouse and the phone take the same path. Paused
// (the settings window, the lose and the win screens) the finger lifts and the cursor is free to press the UI. On a
// touch screen, and in a run played by a script alone, it does nothing: the look is a finger's.
class DesktopLook final : public engine::Component {
public:
    // Far from the ids of real fingers (the mouse is 0, a touch screen's start at 1).
    static constexpr int LookFingerId = 90;
    static constexpr const char* SensitivityKey = "mouse_sensitivity";

    static void Register(engine::ComponentType& type);

    void Initialize(IPauseProvider& pauseProvider);

    // Pixels the look finger moves for a pixel of the mouse; saved for the next run.
    void SetSensitivity(float sensitivity);
    [[nodiscard]] float GetSensitivity() const { return Sensitivity; }
    [[nodiscard]] bool IsLooking() const { return _fingerDown; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    float Sensitivity = 0.5f;
    // The settings window's slider for it, which shows the saved value; and its row, shown only to a mouse.
    engine::Handle<engine::Slider> SensitivitySlider;
    engine::Handle<engine::SceneObject> SettingsRow;

private:
    void Lift();
    [[nodiscard]] glm::vec2 FingerPlace() const;

    IPauseProvider* _pauseProvider = nullptr;
    bool _fingerDown = false;
};

}  // namespace hush

#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "core/ICameraLook.h"
#include "core/IDie.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
class Slider;
class Transform;
}  // namespace hush::engine

namespace hush {

// Touch look on the first-person camera (a child of the player's body): a finger that begins on the right half of
// the screen drives it; its horizontal movement turns the body, its vertical movement tilts the camera within
// [minAngle, maxAngle], both eased towards their targets on every physics step.
//
// The touches are read every frame, the look step runs every physics step: a frame's finger movement is applied
// on each step until the next frame replaces it. The pause is offered but not consulted: the look follows the
// finger while the game is paused. Disabling the component stops both and keeps the angles; switching it on
// again lets go of the finger it followed and of that finger's last movement.
class CameraController final : public engine::Component, public IPause, public ICameraLook {
public:
    using Interfaces = engine::Implements<IPause, ICameraLook>;

    static void Register(engine::ComponentType& type);

    void Initialize(IPauseProvider& pauseProvider);

    // sensitivity <- slider value x 0.75 (without a slider, nothing changes).
    void ApplySettings() override;
    // Targets back to level (pitch 0) and yaw 0, the finger's last movement dropped.
    void ResetLook() override;
    // Debug: sensitivity <- slider value x 5 x speed (without a slider, nothing changes).
    void SetCameraSpeed(float speed);
    [[nodiscard]] bool IsPause() const;

    // The finger that drives the look, -1 for none.
    [[nodiscard]] int FingerId() const { return fingerId; }
    [[nodiscard]] float HalfScreenWidth() const { return halfScreenWidth; }
    // The captured finger's movement in the last frame, in pixels.
    [[nodiscard]] glm::vec2 Direction() const { return direction; }
    // Degrees: the target pitch (positive looks down) and the body's target yaw (unbounded).
    [[nodiscard]] float TargetPitch() const { return x; }
    [[nodiscard]] float TargetYaw() const { return y; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // Authored in the scene.
    engine::Handle<engine::Slider> settingCamSpeed;
    // The player's body, which the horizontal look turns.
    engine::Handle<engine::SceneObject> player;
    // Degrees of turn per pixel of finger movement; replaced from the slider when the component starts.
    float sensitivity = 0.f;
    // The fraction of the remaining turn covered per physics step is smooth x the step's duration.
    float smooth = 10.f;
    float minAngle = -90.f;
    float maxAngle = 90.f;

private:
    // What one look step reads, and so all that its result depends on: the camera's world rotation, the parent
    // whose rotation turns it into a local one, and the targets and easing of the step. Compared bit for bit
    // (a -0 is not a 0 to the trigonometry), so a match gives exactly the result computed the last time.
    struct CameraStep {
        glm::quat Rotation{0.f, 0.f, 0.f, 0.f};
        glm::quat ParentRotation{0.f, 0.f, 0.f, 0.f};
        const engine::Transform* Parent = nullptr;
        float X = 0.f;
        float Y = 0.f;
        float T = -1.f;
        [[nodiscard]] bool Repeats(const CameraStep& other) const;
    };
    struct BodyStep {
        glm::quat Rotation{0.f, 0.f, 0.f, 0.f};
        float Y = 0.f;
        float T = -1.f;
        [[nodiscard]] bool Repeats(const BodyStep& other) const;
    };

    int fingerId = -1;
    float halfScreenWidth = 0.f;
    glm::vec2 direction{0.f};
    float x = 0.f;
    float y = 0.f;
    IPauseProvider* _pauseProvider = nullptr;
    // The last step's inputs and the rotations they gave (the camera's local one, the body's world one).
    CameraStep _lastCameraStep;
    glm::quat _cameraLocal{1.f, 0.f, 0.f, 0.f};
    BodyStep _lastBodyStep;
    glm::quat _bodyRotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace hush

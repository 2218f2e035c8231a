#include "player/CameraController.h"

#include <bit>
#include <cstdint>

#include "core/IPauseProvider.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"

namespace hush {

namespace {

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool SameBits(const glm::quat& a, const glm::quat& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

}  // namespace

bool CameraController::CameraStep::Repeats(const CameraStep& other) const {
    return Parent == other.Parent && SameBits(Rotation, other.Rotation) &&
           SameBits(ParentRotation, other.ParentRotation) && SameBits(X, other.X) && SameBits(Y, other.Y) &&
           SameBits(T, other.T);
}

bool CameraController::BodyStep::Repeats(const BodyStep& other) const {
    return SameBits(Rotation, other.Rotation) && SameBits(Y, other.Y) && SameBits(T, other.T);
}

void CameraController::Register(engine::ComponentType& type) {
    type.Field("settingCamSpeed", &CameraController::settingCamSpeed);
    type.Field("player", &CameraController::player);
    type.Field("sensitivity", &CameraController::sensitivity);
    type.Field("smooth", &CameraController::smooth);
    type.Field("minAngle", &CameraController::minAngle);
    type.Field("maxAngle", &CameraController::maxAngle);

    type.Method("ApplySettings", &CameraController::ApplySettings);
    type.Method("SetCameraSpeed", &CameraController::SetCameraSpeed);

    type.Observable<CameraController>("fingerId", [](const CameraController& c) { return c.fingerId; });
    type.Observable<CameraController>("halfScreenWidth", [](const CameraController& c) { return c.halfScreenWidth; });
    type.Observable<CameraController>("direction", [](const CameraController& c) { return c.direction; });
    type.Observable<CameraController>("x", [](const CameraController& c) { return c.x; });
    type.Observable<CameraController>("y", [](const CameraController& c) { return c.y; });
}

void CameraController::Initialize(IPauseProvider& pauseProvider) { _pauseProvider = &pauseProvider; }

void CameraController::ApplySettings() {
    if (engine::Slider* slider = settingCamSpeed.Get()) sensitivity = slider->GetValue() * 0.75f;
}

void CameraController::ResetLook() {
    x = 0.f;
    y = 0.f;
    direction = glm::vec2(0.f);
}

void CameraController::SetCameraSpeed(float speed) {
    if (engine::Slider* slider = settingCamSpeed.Get()) sensitivity = slider->GetValue() * 5.f * speed;
}

bool CameraController::IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }

// Switched on again (an extra life after a death): the finger it followed may have lifted while it was off, an end
// it never saw, and its last movement would turn the view on every step until a new touch. It waits for a new
// touch instead; the angles are kept, so the view does not jump.
void CameraController::OnEnable() {
    fingerId = -1;
    direction = glm::vec2(0.f);
}

void CameraController::Start() {
    ApplySettings();
    fingerId = -1;
    // Integer halving: an odd width drops the half pixel.
    halfScreenWidth = static_cast<float>(GetEngine().GetScreen().Width() / 2);
}

void CameraController::Update() {
    const engine::Input& input = GetEngine().GetInput();
    for (int i = 0; i < input.TouchCount(); ++i) {
        const engine::Touch touch = input.GetTouch(i);
        switch (touch.Phase) {
            case engine::TouchPhase::Began:
                // The latest finger to begin on the right half takes the look over.
                if (touch.Position.x > halfScreenWidth) fingerId = touch.FingerId;
                break;
            case engine::TouchPhase::Moved:
                if (touch.FingerId == fingerId) direction = touch.DeltaPosition;
                break;
            case engine::TouchPhase::Stationary:
                if (touch.FingerId == fingerId) direction = glm::vec2(0.f);
                break;
            case engine::TouchPhase::Ended:
            // A cancelled touch is over as well: kept, its last movement would turn the view until a new touch.
            case engine::TouchPhase::Canceled:
                if (touch.FingerId == fingerId) {
                    fingerId = -1;
                    direction = glm::vec2(0.f);
                }
                break;
        }
    }
}

void CameraController::FixedUpdate() {
    const float s = sensitivity;
    const float t = engine::Math::Clamp01(smooth * GetEngine().GetTime().DeltaTime());
    // A drag upwards looks up.
    x = engine::Math::Clamp(x - direction.y * s, minAngle, maxAngle);
    y = y + direction.x * s;

    engine::Transform& camera = GetTransform();
    const engine::Transform* parent = camera.Parent();
    const CameraStep cameraStep{camera.Rotation(), parent ? parent->Rotation() : glm::quat(1.f, 0.f, 0.f, 0.f),
                                parent, x, y, t};
    // A view at rest (no finger, the eased turn arrived) repeats the step before it: the same inputs give the
    // same local rotation, set again without the trigonometry.
    if (!cameraStep.Repeats(_lastCameraStep)) {
        camera.SetRotation(engine::Math::Lerp(cameraStep.Rotation, engine::Math::Euler({x, y, 0.f}), t));
        // The yaw belongs to the body: the camera keeps only its pitch and roll relative to it.
        const glm::vec3 local = camera.LocalEulerAngles();
        _cameraLocal = engine::Math::Euler({local.x, 0.f, local.z});
        _lastCameraStep = cameraStep;
    }
    camera.SetLocalRotation(_cameraLocal);

    if (engine::SceneObject* body = player.Get()) {
        engine::Transform& placement = body->GetTransform();
        const BodyStep bodyStep{placement.Rotation(), y, t};
        if (!bodyStep.Repeats(_lastBodyStep)) {
            _bodyRotation = engine::Math::Lerp(bodyStep.Rotation, engine::Math::Euler({0.f, y, 0.f}), t);
            _lastBodyStep = bodyStep;
        }
        placement.SetRotation(_bodyRotation);
    }
}

}  // namespace hush

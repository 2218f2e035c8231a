#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "core/IDie.h"
#include "core/IPauseProvider.h"
#include "core/IPlayerBody.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Handle.h"
#include "platform/joystick/IJoystick.h"
#include "core/IMovement.h"

namespace hush::engine {
class Animator;
class AudioSource;
class Collider;
class ComponentType;
class Image;
class RigidBody;
class SceneObject;
}  // namespace hush::engine

namespace hush {

class CameraController;

// The first-person body: the stick drives its rigid body on every physics step, the duck button toggles a low
// pose (camera down, slower walk), a walking sound plays while the stick is held, a bonus doubles the speed, and
// a lost game plays the death animation and switches the touch look off.
//
// Its object must carry a RigidBody (content is refused without one) and the AudioSource of the walking sound.
// The scene starts with `_sitDownImageView` shown and `_imageStandView` hidden: initialisation leaves the icons.
class Player final : public engine::Component, public IPause, public IDie, public IMovement, public IPlayerBody {
public:
    using Interfaces = engine::Implements<IPause, IDie, IMovement, IPlayerBody>;

    static constexpr std::string_view CeilingTag = "Ceiling";

    static void Register(engine::ComponentType& type);

    // `moveJoystick` is the walking direction's source: the on-screen stick (on a desktop, the stick or the axes).
    void Initialize(IPauseProvider& pauseProvider, platform::IJoystick& moveJoystick);

    [[nodiscard]] bool IsPause() const;
    void Move();
    // The stick's direction: x to the right, y forward, length at most 1.
    [[nodiscard]] glm::vec2 MobileInput() const;

    // The duck button's action; locked in both directions while inside a "Ceiling" volume.
    void Ducking();
    void DuckState();
    void StraightState();
    [[nodiscard]] float BonusSpeed() const;
    // Debug: the multiplier without bonus becomes `speed`; the current speed becomes the standing one.
    void SetSpeed(float speed);

    [[nodiscard]] bool IsMovement() const override { return _isMovement; }
    [[nodiscard]] engine::SceneObject& Body() override { return Object(); }
    void ActivateBonusSpeed() override;
    void DisableBonusSpeed() override;

    // Rebinds and enables the death animator and switches the touch look off.
    void Die() override;
    // Switches the animator off and the look on. After a death it also undoes what the death animation moved and
    // puts the camera back where it was when the player died, so play goes on in the pose it had.
    void ExtraLife() override;
    [[nodiscard]] bool IsDead() const { return _isDead; }

    // World units per second that the movement step applies.
    [[nodiscard]] float CurrentSpeed() const { return _currentSpeed; }
    void SetCurrentSpeed(float speed) { _currentSpeed = speed; }

    [[nodiscard]] bool IsDuck() const { return _isDuck; }
    [[nodiscard]] bool IsCanStandUp() const { return _isCanStandUp; }
    [[nodiscard]] bool IsBonusSpeed() const { return _isBonusSpeed; }
    // The stick direction the last movement step read.
    [[nodiscard]] glm::vec2 Direction() const { return _direction; }
    // The camera's standing local position, taken at initialisation.
    [[nodiscard]] glm::vec3 NormalCamPos() const { return normalCamPos; }

    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Authored in the scene.
    engine::Handle<engine::Animator> _animator;
    // World units per second, standing and ducking.
    float _speed = 3.f;
    float _speedDuck = 1.5f;
    // The first-person camera's object; its local position is the eye height.
    engine::Handle<engine::SceneObject> _camera;
    // Replaced at initialisation by the AudioSource on the player's own object.
    engine::Handle<engine::AudioSource> walkSound;
    // Shown while ducking (the button then offers standing up) / while standing (it offers ducking).
    engine::Handle<engine::Image> _imageStandView;
    engine::Handle<engine::Image> _sitDownImageView;
    engine::Handle<CameraController> _cameraController;

private:
    void SetCameraLocalPosition(glm::vec3 position) const;
    void ShowStandingIcon(bool standing) const;
    void StopWalkSound() const;

    platform::IJoystick* moveJoystick = nullptr;
    glm::vec3 normalCamPos{0.f};
    glm::vec2 _direction{0.f};
    engine::RigidBody* _rigidbody = nullptr;
    bool _isDuck = false;
    // The movement step runs only while set; initialisation sets it.
    bool _isMoving = false;
    bool _isCanStandUp = false;
    float _defaultSpeed = 1.f;
    // World units the camera drops when ducking.
    float _duckOffsetY = 1.f;
    float _bonusSpeed = 2.f;
    bool _isMovement = false;
    IPauseProvider* _pauseProvider = nullptr;
    bool _isBonusSpeed = false;
    float _currentSpeed = 0.f;
    bool _isDead = false;
    // The camera's local position when the player died.
    glm::vec3 _cameraPositionAtDeath{0.f};
};

}  // namespace hush

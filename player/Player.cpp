/*
 * Turns a stick's direction into a rigid body's velocity on each physics step, and holds the duck,
 * bonus and death states around it. Initialize must run first: it stores the pause provider and
 * the stick, records the standing camera position and sets `_isMoving`, without which FixedUpdate
 * skips Move. The speed is a pose's speed times the factor from BonusSpeed, cached in
 * `_currentSpeed` and recomputed when the pose, bonus or multiplier is set. The trigger callbacks
 * only set the flag that Ducking checks, while Die and ExtraLife share the saved camera position.
 */
#include "player/Player.h"

#include "core/IPauseProvider.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "platform/joystick/IJoystick.h"
#include "player/CameraController.h"

namespace hush {

void Player::Register(engine::ComponentType& type) {
    type.Field("_animator", &Player::_animator);
    type.Field("_speed", &Player::_speed).Range(0.1, 10);
    type.Field("_speedDuck", &Player::_speedDuck).Range(0.1, 5);
    type.Field("_camera", &Player::_camera);
    type.Field("walkSound", &Player::walkSound);
    type.Field("_imageStandView", &Player::_imageStandView);
    type.Field("_sitDownImageView", &Player::_sitDownImageView);
    type.Field("_cameraController", &Player::_cameraController);
    type.Validate<Player>([](const Player& player) {
        if (!player.Object().GetComponent<engine::RigidBody>())
            engine::ThrowFieldError("needs a RigidBody on its own object (the body the stick drives)");
    });

    type.Method("Ducking", &Player::Ducking);

    type.Observable<Player>("CurrentSpeed", [](const Player& p) { return p._currentSpeed; });
    type.Observable<Player>("normalCamPos", [](const Player& p) { return p.normalCamPos; });
    type.Observable<Player>("_direction", [](const Player& p) { return p._direction; });
    type.Observable<Player>("_isDuck", [](const Player& p) { return p._isDuck; });
    type.Observable<Player>("_isMoving", [](const Player& p) { return p._isMoving; });
    type.Observable<Player>("_isCanStandUp", [](const Player& p) { return p._isCanStandUp; });
    type.Observable<Player>("_defaultSpeed", [](const Player& p) { return p._defaultSpeed; });
    type.Observable<Player>("_isMovement", [](const Player& p) { return p._isMovement; });
    type.Observable<Player>("_isBonusSpeed", [](const Player& p) { return p._isBonusSpeed; });
    type.Observable<Player>("IsPause", [](const Player& p) { return p.IsPause(); });
    type.Observable<Player>("IsDead", [](const Player& p) { return p._isDead; });
}

void Player::Initialize(IPauseProvider& pauseProvider, platform::IJoystick& joystick) {
    _pauseProvider = &pauseProvider;
    moveJoystick = &joystick;
    _isMoving = true;
    _isCanStandUp = true;
    // Must be taken while the camera is at standing height: both poses are placed from this
    // position, so a low one recorded here would become the standing one.
    if (engine::SceneObject* camera = _camera.Get()) normalCamPos = camera->GetTransform().LocalPosition();
    _currentSpeed = _speed * BonusSpeed();
    _rigidbody = GetComponent<engine::RigidBody>();
    walkSound = engine::MakeHandle(GetComponent<engine::AudioSource>());
}

// A missing provider counts as not paused.
bool Player::IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }

// A missing stick reads as centred, so the player stands still.
glm::vec2 Player::MobileInput() const { return moveJoystick ? moveJoystick->Direction() : glm::vec2(0.f); }

void Player::FixedUpdate() {
    if (IsPause()) {
        // The body has no friction and no drag: left with its last velocity it would glide on through a paused,
        // lost or won game. It stands, and keeps falling if it was; `_isMovement` keeps its last answer.
        if (_rigidbody) _rigidbody->SetVelocity({0.f, _rigidbody->Velocity().y, 0.f});
        // Move is skipped during a pause, so nothing else would stop the walking sound.
        StopWalkSound();
        return;
    }
    if (_isMoving) Move();
}

void Player::Move() {
    const glm::vec2 d = MobileInput();
    _direction = d;
    if (_rigidbody) {
        const engine::Transform& body = GetTransform();
        const glm::vec3 r = body.Right();
        const glm::vec3 f = body.Forward();
        // Set, not added, and the vertical speed carried over so gravity keeps acting.
        const float fall = _rigidbody->Velocity().y;
        // The body's own axes turn the stick into world motion. With r = (1, 0, 0), f = (0, 0, 1),
        // d = (0.6, 0.8) and a speed of 3, the velocity is (1.8, fall, 2.4).
        _rigidbody->SetVelocity(
            {(r.x * d.x + f.x * d.y) * _currentSpeed, fall, (r.z * d.x + f.z * d.y) * _currentSpeed});
    }
    // Compared with exactly zero, so the slightest tilt counts as walking; there is no dead zone
    // here.
    if (d.x * d.x + d.y * d.y > 0.f && _isMoving) {
        _isMovement = true;
        // Play is called only when the source is silent, not again on every physics step.
        if (engine::AudioSource* sound = walkSound.Get(); sound && !sound->IsPlaying()) sound->Play();
    } else {
        _isMovement = false;
        StopWalkSound();
    }
}

void Player::Ducking() {
    // The flag is also false before Initialize, so an early press does nothing.
    if (!_isCanStandUp) return;
    const bool wasDuck = _isDuck;
    _isDuck = !_isDuck;
    if (wasDuck) {
        StraightState();
    } else {
        DuckState();
    }
}

void Player::DuckState() {
    // Measured from the standing position, not the current one, so repeated calls do not sink the
    // camera further: a height of 1.6 becomes 0.6 each time.
    SetCameraLocalPosition({normalCamPos.x, normalCamPos.y - _duckOffsetY, normalCamPos.z});
    // With the default values this is 1.5, or 3 with the bonus.
    _currentSpeed = _speedDuck * BonusSpeed();
    ShowStandingIcon(false);
}

void Player::StraightState() {
    SetCameraLocalPosition(normalCamPos);
    _currentSpeed = _speed * BonusSpeed();
    ShowStandingIcon(true);
}

// The bonus factor replaces the normal one and is not multiplied by it: with `_defaultSpeed` at
// 1.5 the bonus still gives 2.
float Player::BonusSpeed() const { return _isBonusSpeed ? _bonusSpeed : _defaultSpeed; }

void Player::SetSpeed(float speed) {
    // Stored even while the bonus is on, when it does not change the current speed; it takes
    // effect once the bonus is disabled.
    _defaultSpeed = speed;
    _currentSpeed = _speed * BonusSpeed();
}

void Player::ActivateBonusSpeed() {
    // Set before StraightState, which reads it through BonusSpeed: with the defaults the speed
    // goes from 3 to 6.
    _isBonusSpeed = true;
    StraightState();
}

void Player::DisableBonusSpeed() {
    _isBonusSpeed = false;
    StraightState();
}

void Player::Die() {
    // Only the first call saves the camera position; a repeated one would overwrite it with
    // wherever the death animation has moved the camera.
    if (!_isDead) {
        _isDead = true;
        if (engine::SceneObject* camera = _camera.Get())
            _cameraPositionAtDeath = camera->GetTransform().LocalPosition();
    }
    if (engine::Animator* animator = _animator.Get()) {
        animator->Rebind();
        animator->SetEnabled(true);
    }
    if (CameraController* look = _cameraController.Get()) look->SetEnabled(false);
}

// A disabled animator holds its pose: without the rebind the view would go on from where the death animation
// left it (dropped and tilted), whatever pose the player is in.
void Player::ExtraLife() {
    engine::Animator* animator = _animator.Get();
    if (_isDead) {
        _isDead = false;
        if (animator) animator->Rebind();
        // Written after the rebind, so the position saved at death is the one that remains,
        // including the lowered one if the player died ducking.
        SetCameraLocalPosition(_cameraPositionAtDeath);
    }
    if (animator) animator->SetEnabled(false);
    if (CameraController* look = _cameraController.Get()) look->SetEnabled(true);
}

// Not counted: leaving any "Ceiling" volume unlocks the toggle, even while another one still covers the player.
void Player::OnTriggerEnter(engine::Collider& other) {
    if (other.Object().CompareTag(CeilingTag)) _isCanStandUp = false;
}

void Player::OnTriggerExit(engine::Collider& other) {
    if (other.Object().CompareTag(CeilingTag)) _isCanStandUp = true;
}

void Player::SetCameraLocalPosition(glm::vec3 position) const {
    if (engine::SceneObject* camera = _camera.Get()) camera->GetTransform().SetLocalPosition(position);
}

// The standing icon (`_sitDownImageView`) offers ducking; the ducking one (`_imageStandView`) offers standing up.
void Player::ShowStandingIcon(bool standing) const {
    if (engine::Image* standView = _imageStandView.Get()) standView->SetEnabled(!standing);
    if (engine::Image* sitDownView = _sitDownImageView.Get()) sitDownView->SetEnabled(standing);
}

// Also reached on every idle or paused step, so the source may already be silent.
void Player::StopWalkSound() const {
    if (engine::AudioSource* sound = walkSound.Get()) sound->Stop();
}

}  // namespace hush

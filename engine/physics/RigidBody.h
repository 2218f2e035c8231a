#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace hush::engine {

class BulletWorld;
class ComponentType;
class PhysicsWorld;
struct BodyRecord;

// Makes its object a simulated body: the colliders on it and on its children (down to the next RigidBody) move
// with it. A dynamic body falls, is pushed and writes its pose to the Transform after every step; a kinematic one
// is moved only by code through its Transform and pushes dynamic bodies out of its way.
// The body turns about its object's origin (not the colliders' centre of mass). Bodies never fall asleep.
class RigidBody final : public Component {
public:
    static void Register(ComponentType& type);
    ~RigidBody() override;

    // Kilograms, greater than 0.
    [[nodiscard]] float Mass() const { return _mass; }
    void SetMass(float mass);
    [[nodiscard]] bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool isKinematic);
    [[nodiscard]] bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    // Keeps the body from turning by contacts; code may still turn its Transform.
    [[nodiscard]] bool FreezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freezeRotation);
    // Fraction of the velocity (and of the spin) lost per second to the air, 0 to 1.
    [[nodiscard]] float Drag() const { return _drag; }
    void SetDrag(float drag);
    [[nodiscard]] float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    // Of the body's surfaces; a contact uses the product of both sides' friction (level geometry has 0.5).
    // A body whose velocity is set every step (the player) wants 0.
    [[nodiscard]] float Friction() const { return _friction; }
    void SetFriction(float friction);

    // Metres per second in world space. Set inside a physics step, it moves the body in that same step.
    // A kinematic body reports the velocity of the motion code gave it in the last step; setting it does nothing.
    [[nodiscard]] glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    // Radians per second about the world axes.
    [[nodiscard]] glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 angularVelocity);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class BulletWorld;
    friend class PhysicsWorld;

    void Changed();

    float _mass = 1.f;
    bool _isKinematic = false;
    bool _useGravity = true;
    bool _freezeRotation = false;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    float _friction = 0.5f;
    // Held while the body is out of the world, handed to Bullet when it joins.
    glm::vec3 _velocity{0.f};
    glm::vec3 _angularVelocity{0.f};
    PhysicsWorld* _world = nullptr;
    BodyRecord* _record = nullptr;
};

}  // namespace hush::engine

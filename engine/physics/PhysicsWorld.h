#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

namespace hush::engine {

class Collider;
class Engine;
class RigidBody;
class BulletWorld;

// Every layer of a scene object (0 to 31) in a ray's layer mask.
inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

struct RaycastHit {
    glm::vec3 Point{0.f};
    // Unit normal of the surface hit, pointing back towards the ray's origin side.
    glm::vec3 Normal{0.f};
    // Metres from the origin to Point.
    float Distance = 0.f;
    engine::Collider* Collider = nullptr;
};

// The engine's physics over Bullet: rigid bodies, colliders, trigger volumes and ray casts.
// The engine owns one and steps it once per physics step, after the components' physics-step hooks.
//
// Colliders and bodies join the world when they are enabled on an active object and leave it when disabled,
// deactivated or destroyed. Transforms are read at every step (and every ray cast): a collider, a kinematic body
// or a dynamic body moved by code is moved in Bullet before the step; a dynamic body's pose is written back to
// its Transform after it.
//
// Trigger messages, after each step: a pair of colliders is reported when at least one is a trigger and at least
// one belongs to a rigid body (dynamic or kinematic), and they touch (narrow-phase test, not bounding boxes).
// In one step every exit comes before every enter; within each, pairs go in the order their colliders joined the
// world (first by the earlier-joined collider, then by the other). Each message goes first to the components of
// the earlier-joined collider's object (and of its body's object, when that is another), then to the other's.
// Messages reach disabled components, never inactive objects or destroyed components. A collider that leaves the
// world while touching (disabled, deactivated, destroyed, its body disabled) drops its pairs without an exit; one
// that joins again while touching gets a new enter.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances the simulation by exactly `seconds` and delivers trigger enter and exit.
    void Step(float seconds);

    // The first collider hit within maxDistance metres along direction (normalised here) whose object's layer is
    // in layerMask; trigger volumes only if asked. A ray that starts inside a collider does not hit that one.
    // Empty for a zero direction or a distance that is not positive.
    [[nodiscard]] std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                    std::uint32_t layerMask = AllLayers,
                                                    bool includeTriggers = false);

    // Metres per second squared; (0, -9.81, 0) by default.
    [[nodiscard]] glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);

    // Bullet objects in the world: one per body, one per collider that is not part of a body.
    [[nodiscard]] int ObjectCount() const;
    // Pairs of colliders touching as of the last step (those that got an enter and no exit yet).
    [[nodiscard]] int TouchingPairCount() const;

private:
    friend class Collider;
    friend class RigidBody;

    // Called by the components as they are enabled and disabled (or destroyed without being disabled).
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    // A collider's shape, centre or trigger flag, or a body's settings, changed: rebuilt before the next step or query.
    void ColliderChanged(Collider& collider);
    void BodyChanged(RigidBody& body);

    // Brings Bullet up to date with the components: joins, leaves, rebuilt shapes, then moved transforms.
    void Synchronise();

    Engine& _engine;
    std::unique_ptr<BulletWorld> _bullet;
};

}  // namespace hush::engine

#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace hush::engine {

class BulletWorld;
class ComponentType;
class PhysicsWorld;
class RigidBody;
struct ColliderRecord;

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape in its object's own space, before the object's scale is applied.
struct ColliderShape {
    ShapeKind Kind = ShapeKind::Box;
    // Box: the whole extents along the object's axes.
    glm::vec3 Size{1.f};
    // Sphere and capsule.
    float Radius = 0.5f;
    // Capsule: the whole height along the object's Y axis, both caps included.
    float Height = 2.f;
};

// Base of the box, sphere and capsule colliders. A collider moves with the nearest RigidBody on its object or a
// parent; with none it is level geometry that stays where its Transform puts it (and follows it when code moves
// it). A trigger reports OnTriggerEnter/OnTriggerExit instead of blocking (see PhysicsWorld for the rules).
// The object's world scale scales the shape and the centre.
class Collider : public Component {
public:
    ~Collider() override;

    [[nodiscard]] bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);
    // Offset of the shape's centre from the object's origin, in the object's own (scaled) space.
    [[nodiscard]] glm::vec3 Center() const { return _center; }
    void SetCenter(glm::vec3 center);

    // The body this collider moves with (enabled or not); null for level geometry.
    [[nodiscard]] RigidBody* AttachedRigidBody() const;
    [[nodiscard]] virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // Registers the fields every collider has ("IsTrigger", "Center").
    static void RegisterColliderFields(ComponentType& type);
    // Tells the world to rebuild the shape before the next step or query.
    void ShapeChanged();

private:
    friend class BulletWorld;
    friend class PhysicsWorld;

    bool _isTrigger = false;
    glm::vec3 _center{0.f};
    // Set while the collider is in a world.
    PhysicsWorld* _world = nullptr;
    ColliderRecord* _record = nullptr;
};

}  // namespace hush::engine

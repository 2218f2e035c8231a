/*
 * Makes the body and the three collider types known to the component registry.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace hush::engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    // Registered without AllowMultiple, unlike the colliders: AttachedRigidBody looks up a single
    // body on each object it climbs through.
    registry.Register<RigidBody>("RigidBody");
    // An object may carry several shapes, solid and trigger alike.
    registry.Register<BoxCollider>("BoxCollider").AllowMultiple();
    registry.Register<SphereCollider>("SphereCollider").AllowMultiple();
    registry.Register<CapsuleCollider>("CapsuleCollider").AllowMultiple();
}

}  // namespace hush::engine

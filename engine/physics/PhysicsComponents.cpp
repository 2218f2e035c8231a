#include "engine/physics/PhysicsComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace hush::engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<RigidBody>("RigidBody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace hush::engine

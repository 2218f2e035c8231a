#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers RigidBody, BoxCollider, SphereCollider and CapsuleCollider with content.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace hush::engine

#include "engine/physics/PhysicsWorld.h"

namespace hush::engine {

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(engine) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float /*seconds*/) { (void)_engine; }

}  // namespace hush::engine

#pragma once

namespace hush::engine {

class Engine;

// The engine's physics over Bullet: rigid bodies, colliders, trigger volumes and ray casts.
// The engine owns one and steps it once per physics step, after the components' physics-step hooks.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances the simulation by exactly `seconds` and delivers trigger enter and exit.
    void Step(float seconds);

private:
    Engine& _engine;
};

}  // namespace hush::engine

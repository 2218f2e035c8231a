#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/Recorder.h"

namespace hush::engine::testing {

// Writes "<object> enter <other object>" / "... exit ..." for every trigger message its object receives.
class TriggerJournal : public Component {
public:
    TriggerJournal() = default;
    explicit TriggerJournal(std::vector<std::string>& journal) : Journal(&journal) {}

    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }

    std::vector<std::string>* Journal = nullptr;

private:
    void Note(const char* what, Collider& other) {
        if (Journal) Journal->push_back(Object().Name() + " " + what + " " + other.Object().Name());
    }
};

// Sets the body's horizontal velocity every physics step and keeps the vertical one, as the player does.
class Walker : public Component {
public:
    void FixedUpdate() override {
        RigidBody* body = GetComponent<RigidBody>();
        const float fall = body->Velocity().y;
        body->SetVelocity({Horizontal.x, fall, Horizontal.z});
    }
    glm::vec3 Horizontal{0.f};
};

// An engine whose running scene is built in code; every Frame() runs exactly one 0.02 s physics step.
class PhysicsFixture {
public:
    PhysicsFixture() { LoadCodeScene(TheEngine, "Physics", [](Scene&) {}); }

    [[nodiscard]] Scene& TheScene() const { return *TheEngine.ActiveScene(); }
    [[nodiscard]] PhysicsWorld& World() const { return TheEngine.Physics(); }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) TheEngine.Frame(0.02f);
    }

    SceneObject& Object(const std::string& name, glm::vec3 position) {
        SceneObject& object = TheScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        return object;
    }
    // Level geometry or a trigger volume, `size` whole extents.
    BoxCollider& Box(const std::string& name, glm::vec3 center, glm::vec3 size, bool trigger = false) {
        SceneObject& object = Object(name, center);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    // A dynamic body, gravity off unless asked.
    RigidBody& Body(SceneObject& object, bool gravity = false) {
        auto& body = object.AddComponent<RigidBody>();
        body.SetUseGravity(gravity);
        body.SetFreezeRotation(true);
        body.SetFriction(0.f);
        return body;
    }
    // The player's body: a capsule of radius 0.4 and whole height 1.8.
    RigidBody& Capsule(const std::string& name, glm::vec3 position, bool gravity = false) {
        SceneObject& object = Object(name, position);
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        return Body(object, gravity);
    }
    TriggerJournal& Journal(SceneObject& object) { return object.AddComponent<TriggerJournal>(Messages); }

    // A message and the walker's x after the step that delivered it.
    struct Heard {
        std::string Message;
        float X;
    };
    // Steps until `walker` passes `untilX`, noting every message with the walker's x.
    std::vector<Heard> StepUntil(SceneObject& walker, float untilX) {
        std::vector<Heard> heard;
        for (int guard = 0; walker.GetTransform().Position().x < untilX && guard < 10000; ++guard) {
            const std::size_t before = Messages.size();
            Steps(1);
            for (std::size_t i = before; i < Messages.size(); ++i)
                heard.push_back({Messages[i], walker.GetTransform().Position().x});
        }
        return heard;
    }

    mutable Engine TheEngine;
    std::vector<std::string> Messages;
};

}  // namespace hush::engine::testing

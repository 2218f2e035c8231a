#pragma once

#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "tests/support/Recorder.h"

namespace hush::engine::testing {

// An engine whose running scene is built in code: level geometry first, then Build(), then agents.
// Every Steps(1) is one frame of exactly one 0.02 s physics step.
class NavigationFixture {
public:
    NavigationFixture() {
        TheEngine.Log().AddSink(Log);
        LoadCodeScene(TheEngine, "Navigation", [](Scene&) {});
    }
    ~NavigationFixture() { TheEngine.Log().RemoveSink(Log); }
    NavigationFixture(const NavigationFixture&) = delete;
    NavigationFixture& operator=(const NavigationFixture&) = delete;

    [[nodiscard]] Scene& TheScene() const { return *TheEngine.ActiveScene(); }
    [[nodiscard]] Navigation& Nav() const { return TheEngine.GetNavigation(); }

    // A box collider of whole extents `size` centred at `center`: a floor, a wall, a block.
    BoxCollider& Box(const std::string& name, glm::vec3 center, glm::vec3 size) {
        SceneObject& object = TheScene().CreateObject(name);
        object.GetTransform().SetPosition(center);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A floor whose top face lies at y = 0, `width` along x by `depth` along z, centred on the origin.
    BoxCollider& Floor(float width = 30.f, float depth = 30.f) {
        return Box("Floor", {0.f, -0.5f, 0.f}, {width, 1.f, depth});
    }
    // A wall 3 m tall standing on the floor.
    BoxCollider& Wall(const std::string& name, glm::vec3 footCenter, glm::vec3 footprint) {
        return Box(name, {footCenter.x, 1.5f, footCenter.z}, {footprint.x, 3.f, footprint.z});
    }

    void Build() { Nav().BuildFrom(TheScene()); }

    NavMeshAgent& Agent(const std::string& name, glm::vec3 position,
                        const std::function<void(NavMeshAgent&)>& configure = {}) {
        SceneObject& object = TheScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        // Made disabled so the settings are in place when it attaches.
        object.SetActive(false);
        auto& agent = object.AddComponent<NavMeshAgent>();
        if (configure) configure(agent);
        object.SetActive(true);
        return agent;
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) TheEngine.Frame(0.02f);
    }
    // Steps until `done` holds, at most `limit` steps; returns the steps taken (limit + 1 when it never held).
    int StepsUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int step = 1; step <= limit; ++step) {
            Steps(1);
            if (done()) return step;
        }
        return limit + 1;
    }

    [[nodiscard]] static bool Arrived(const NavMeshAgent& agent) {
        return !agent.PathPending() && agent.RemainingDistance() <= agent.StoppingDistance();
    }

    [[nodiscard]] int WarningsContaining(const std::string& text) const {
        int count = 0;
        for (const LogLine& line : Log.Lines) {
            if (line.Level == LogLevel::Warning && line.Text.find(text) != std::string::npos) ++count;
        }
        return count;
    }

    mutable Engine TheEngine;
    MemoryLogSink Log;
};

}  // namespace hush::engine::testing

#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "levels/INavigationAgent.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// A navigation agent for open ground: it runs straight over the ground (keeping its height) at its destination,
// through whatever stands between, at its speed on every physics step, and arrives within 5 cm. Its "mesh" is the
// plane it stands on. It stands in where a level has no navigation mesh to walk.
class StraightLineAgent final : public engine::Component, public INavigationAgent {
public:
    static void Register(engine::ComponentType& type);

    [[nodiscard]] float Speed() const override { return speed; }
    void SetSpeed(float value) override { speed = value; }
    [[nodiscard]] bool IsStopped() const override { return _isStopped; }
    void SetIsStopped(bool stopped) override { _isStopped = stopped; }
    bool SetDestination(glm::vec3 target) override;
    [[nodiscard]] glm::vec3 Destination() const override;
    bool Warp(glm::vec3 position) override;
    [[nodiscard]] std::optional<glm::vec3> SamplePosition(glm::vec3 source, float maxDistance) const override;

    // Path requests taken since the start.
    [[nodiscard]] int Requests() const { return _requests; }

    void FixedUpdate() override;

    float speed = 3.5f;

private:
    bool _isStopped = false;
    bool _hasPath = false;
    glm::vec3 _destination{0.f};
    int _requests = 0;
};

}  // namespace hush

#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace hush::engine {

class ComponentType;
class NavMeshAgent;

// Sends the NavMeshAgent on its object through a list of world points, one after another, the next as soon as it
// has arrived at the last; after the final point it starts again from the first, or stays there with Loop off.
// A point it cannot be sent to (no mesh near it) is skipped. For sandboxes and tools; the game's creatures have
// movement of their own.
class NavMeshWaypoints final : public Component {
public:
    static void Register(ComponentType& type);

    void Start() override;
    void FixedUpdate() override;

    [[nodiscard]] int Index() const { return _index; }
    // Points arrived at so far.
    [[nodiscard]] int Arrivals() const { return _arrivals; }

    std::vector<glm::vec3> Points;
    bool Loop = true;

private:
    void SendToNext();

    NavMeshAgent* _agent = nullptr;
    int _index = -1;
    int _arrivals = 0;
    bool _done = false;
};

}  // namespace hush::engine

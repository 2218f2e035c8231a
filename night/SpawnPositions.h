#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "night/Position.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The scene's spawn points, for whatever wants a random one; the releases bring their own.
class SpawnPositions final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    // The world position of an entry drawn uniformly; this object's own position when the list is empty.
    [[nodiscard]] glm::vec3 GetAnyPosition() const;

    std::vector<engine::Handle<Position>> Positions;
};

}  // namespace hush

/*
 * Picks a random spawn position from an authored list, with this object's own position as the
 * fallback.
 */
#include "night/SpawnPositions.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"

namespace hush {

void SpawnPositions::Register(engine::ComponentType& type) { type.Field("Positions", &SpawnPositions::Positions); }

glm::vec3 SpawnPositions::GetAnyPosition() const {
    if (Positions.empty()) return GetTransform().Position();
    // The upper bound is relied on to be exclusive: three entries must draw 0, 1 or 2.
    const int index = GetEngine().GetRandom().Range(0, static_cast<int>(Positions.size()));
    const Position* position = Positions[static_cast<std::size_t>(index)].Get();
    return position ? position->WorldPosition() : GetTransform().Position();
}

}  // namespace hush

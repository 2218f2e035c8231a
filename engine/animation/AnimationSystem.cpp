#include "engine/animation/AnimationSystem.h"

namespace hush::engine {

void AnimationSystem::Update(float /*seconds*/) {}

}  // namespace hush::engine

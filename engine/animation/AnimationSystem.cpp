#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"

namespace hush::engine {

void AnimationSystem::Update(float seconds) {
    _animators.ForEach([seconds](Animator& animator) { animator.Advance(seconds); });
}

}  // namespace hush::engine

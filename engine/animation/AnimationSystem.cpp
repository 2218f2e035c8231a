/*
 * Walks the joined animators once per call; those flagged OnlyWhileDrawn get no time while nothing
 * is drawn.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"

namespace hush::engine {

void AnimationSystem::Update(float seconds, bool drawing) {
    _animators.ForEach([seconds, drawing](Animator& animator) {
        if (drawing || !animator.OnlyWhileDrawn) animator.Advance(seconds);
    });
}

}  // namespace hush::engine

/*
 * Ties three animation classes to the string names content refers to them by, so renaming a string
 * here breaks content that uses it.
 */
#include "engine/animation/AnimationComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"

namespace hush::engine {

void RegisterAnimationComponents(ComponentRegistry& registry) {
    registry.RegisterAsset<AnimationClip>("AnimationClip");
    registry.RegisterAsset<AnimatorController>("AnimatorController");
    registry.Register<Animator>("Animator");
}

}  // namespace hush::engine

#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers the animation types with content: the "Animator" component and the "AnimationClip" and
// "AnimatorController" data assets.
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace hush::engine

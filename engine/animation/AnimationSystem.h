#pragma once

#include <cstddef>

#include "engine/ComponentList.h"

namespace hush::engine {

class Animator;

// Advances every enabled animator of the active scene once per frame, after the frame hooks and before the late
// hooks. Animators join while they are enabled on an active object of a running scene and leave otherwise, so an
// idle scene costs nothing here.
class AnimationSystem {
public:
    AnimationSystem() = default;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // `seconds` is the frame's scaled delta. Animators enabled during the walk start with the next frame; one
    // disabled during it is skipped from then on.
    // `drawing`: whether a renderer draws the scene this frame; animators that only move what is drawn wait otherwise.
    void Update(float seconds, bool drawing = true);

    [[nodiscard]] std::size_t AnimatorCount() const { return _animators.Size(); }

private:
    friend class Animator;

    void Add(Animator& animator) { _animators.Add(animator); }
    void Remove(Animator& animator) { _animators.Remove(animator); }

    ComponentList<Animator> _animators;
};

}  // namespace hush::engine

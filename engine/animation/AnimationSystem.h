#pragma once

#include <cstddef>
#include <vector>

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

    [[nodiscard]] std::size_t AnimatorCount() const { return _animators.size() - _vacant; }

private:
    friend class Animator;

    void Add(Animator& animator);
    void Remove(Animator& animator);

    // Slots of animators that left during a walk are cleared and compacted after it, so the walk stays valid.
    std::vector<Animator*> _animators;
    std::size_t _vacant = 0;
    bool _updating = false;
};

}  // namespace hush::engine

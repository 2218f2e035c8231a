#pragma once

namespace hush::engine {

// Advances every enabled animation controller once per frame, after the frame hooks and before the late hooks.
class AnimationSystem {
public:
    void Update(float seconds);
};

}  // namespace hush::engine

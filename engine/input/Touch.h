#pragma once

#include <glm/vec2.hpp>

namespace hush::engine {

// Began and Ended (or Canceled) each show in exactly one frame of a touch; Ended and Canceled are its last.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as this frame reads it.
struct Touch {
    // Stable for the life of the touch; the mouse is finger 0 (Input::MouseFingerId).
    int FingerId = -1;
    TouchPhase Phase = TouchPhase::Canceled;
    // Screen pixels from the bottom-left corner.
    glm::vec2 Position{0.f};
    // Pixels moved since the previous frame; (0, 0) in the frame the touch began.
    glm::vec2 DeltaPosition{0.f};
};

}  // namespace hush::engine

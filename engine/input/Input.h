#pragma once

namespace hush::engine {

// Touches, keys and the axes of one engine. Raw events are queued by the platform layer (SDL) or by a script
// between frames; the loop calls BeginFrame at the start of every frame to turn them into this frame's state.
class Input {
public:
    // `unscaledSeconds`: the frame's real duration, for the axes' smoothing.
    void BeginFrame(float unscaledSeconds);
};

}  // namespace hush::engine

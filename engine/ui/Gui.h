#pragma once

namespace hush::engine {

// The immediate-mode overlay of the GUI pass: components draw labels from their OnGUI hook; what a pass drew is
// recorded so tests can read it and a renderer can draw it. The loop calls BeginPass before every GUI pass.
class Gui {
public:
    void BeginPass();
};

}  // namespace hush::engine

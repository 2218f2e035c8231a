#pragma once

namespace hush::engine {

// The mouse cursor as the game asks for it: shown or hidden, free or locked to the window. The window layer applies
// it to the system cursor each frame; a headless run only keeps the request.
class Cursor {
public:
    [[nodiscard]] bool Visible() const { return _visible; }
    [[nodiscard]] bool Locked() const { return _locked; }
    void SetVisible(bool visible) { _visible = visible; }
    void SetLocked(bool locked) { _locked = locked; }

private:
    bool _visible = true;
    bool _locked = false;
};

}  // namespace hush::engine

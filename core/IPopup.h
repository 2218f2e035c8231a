#pragma once

namespace hush {

// A popup another part of the game asks to show: the headphones advice the hub shows at the start of a game, the
// microphone popup the settings window shows when the permission is missing.
class IPopup {
public:
    virtual ~IPopup() = default;
    virtual void Show() = 0;
};

}  // namespace hush

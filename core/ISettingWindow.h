#pragma once

#include "engine/Event.h"

namespace hush {

// The settings window as other parts of the game see it: it opens and closes, and tells when.
class ISettingWindow {
public:
    virtual ~ISettingWindow() = default;
    // Raised when the window opens, also when it opens by itself at the start of a game.
    [[nodiscard]] virtual engine::Sink<> OnEnableSetting() = 0;
    [[nodiscard]] virtual engine::Sink<> OnDisableSetting() = 0;
};

}  // namespace hush

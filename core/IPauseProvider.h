#pragma once

namespace hush {

// The scene's one pause flag. Pausing never touches the engine's time scale: only components that ask
// IsPause() stand still.
class IPauseProvider {
public:
    virtual ~IPauseProvider() = default;
    virtual void PauseGame() = 0;
    virtual void UnPauseGame() = 0;
    [[nodiscard]] virtual bool IsPause() const = 0;
};

}  // namespace hush

#pragma once

#include "engine/Event.h"

namespace hush {

// How the rest of the game wins, loses, restarts and continues. The events are subscribed to and unsubscribed
// from through the Event itself (Subscribe, or Add and Remove with the same owner and method).
class IGameHandler {
public:
    virtual ~IGameHandler() = default;
    virtual void WinGame() = 0;
    virtual void LoseGame() = 0;
    // `isWin`: the restart comes from a win screen rather than the lose screen.
    virtual void RestartGame(bool isWin) = 0;
    [[nodiscard]] virtual engine::Sink<> OnWinGame() = 0;
    [[nodiscard]] virtual engine::Sink<> OnLoseGame() = 0;
    [[nodiscard]] virtual engine::Sink<> OnRestarGameWithSetting() = 0;
    virtual void RestartGameWithSetting(bool isWin) = 0;
    virtual void ExtraLife() = 0;
};

class IRestartGame {
public:
    virtual ~IRestartGame() = default;
    // The callback receives `isWin`.
    [[nodiscard]] virtual engine::Sink<bool> OnRestartGame() = 0;
};

}  // namespace hush

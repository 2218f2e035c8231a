#pragma once

#include <vector>

#include "engine/Container.h"

namespace hush {

class IDie;
class IGameHandler;
class IPauseProvider;

// Makes the mortals die once per loss and remembers that they did until an extra life.
class LoseHandler {
public:
    using Inject = engine::Constructor<IGameHandler&, IPauseProvider&>;
    LoseHandler(IGameHandler& gameHandler, IPauseProvider& pauseProvider)
        : _gameHandler(gameHandler), _pauseProvider(pauseProvider) {}

    void LoseGame(const std::vector<IDie*>& entity);
    void ExtraLife() { _isLose = false; }
    [[nodiscard]] bool IsLose() const { return _isLose; }

private:
    // Kept for the collaborators that arrive with it; no operation needs them yet.
    [[maybe_unused]] IGameHandler& _gameHandler;
    [[maybe_unused]] IPauseProvider& _pauseProvider;
    bool _isLose = false;
};

}  // namespace hush

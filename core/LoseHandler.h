#pragma once

#include <vector>

#include "engine/Container.h"

namespace hush {

class IDie;
class IGameHandler;
class IPauseProvider;
class MicrophoneLoudnessHandler;

// Makes the mortals die once per loss and remembers that they did until an extra life.
class LoseHandler {
public:
    using Inject = engine::Constructor<MicrophoneLoudnessHandler&, IGameHandler&, IPauseProvider&>;
    LoseHandler(MicrophoneLoudnessHandler& microphoneLoudnessHandler, IGameHandler& gameHandler,
                IPauseProvider& pauseProvider)
        : _microphoneLoudnessHandler(microphoneLoudnessHandler), _gameHandler(gameHandler), _pauseProvider(pauseProvider) {}

    void LoseGame(const std::vector<IDie*>& entity);
    void ExtraLife() { _isLose = false; }
    [[nodiscard]] bool IsLose() const { return _isLose; }

private:
    // Kept as they arrive; no operation needs them.
    [[maybe_unused]] MicrophoneLoudnessHandler& _microphoneLoudnessHandler;
    [[maybe_unused]] IGameHandler& _gameHandler;
    [[maybe_unused]] IPauseProvider& _pauseProvider;
    bool _isLose = false;
};

}  // namespace hush

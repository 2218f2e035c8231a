#pragma once

#include "core/IGameHandler.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Button;
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// The win window: hidden from set-up until the game is won, with a button that starts a new game.
class Win final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::SceneObject> _windowWin;
    engine::Handle<engine::Button> _onRestartButton;

    void Initialize(IGameHandler& gameHandler);
    void OnWinGame();
    void EnableView();
    void DisableView();
    void OnRestartButton();

private:
    IGameHandler* _gameHandler = nullptr;
    engine::Subscription _winGame;
    engine::Subscription _restartClicked;
};

}  // namespace hush

#pragma once

#include "core/IGameHandler.h"
#include "core/IScareCounter.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Tween.h"

namespace hush::engine {
class Button;
class ComponentType;
class Text;
}  // namespace hush::engine

namespace hush {

// The win presentation: the two titles fade in one after the other (1 s each), then the count of scares survived
// (3 s), then the restart and main-menu buttons appear, 5 s after the win. The hub's pause does not hold it.
class WinScreen final : public engine::Component {
public:
    static constexpr const char* ScaresSurvivedText = "YOU SURVIVED {0} SCARES IN TOTAL";

    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Text> _view;
    engine::Handle<engine::Text> _view2;
    engine::Handle<engine::Text> _amountScaredView;
    engine::Handle<engine::Button> _buttonRestart;
    engine::Handle<engine::Button> _mainMenuButton;

    // `spawnerEntity` counts the scares released in this game.
    void Initialize(IGameHandler& gameHandler, IScareCounter& spawnerEntity);
    void OnWinGame();
    void EnableView();
    void DisableView();
    void RestartGame();
    void RestartInMainMenu();

    // Labels transparent, buttons hidden, the buttons' clicks attached.
    void Awake() override;

private:
    void ShowButtons(bool shown) const;
    void FadeInSecondTitle(engine::Color titleColor, engine::Color countColor);
    void FadeInCount(engine::Color color);

    IGameHandler* _gameHandler = nullptr;
    IScareCounter* _spawnerEntity = nullptr;
    engine::Subscription _winGame;
    engine::Subscription _restartClicked;
    engine::Subscription _mainMenuClicked;
    engine::TweenHandle _fade;
};

}  // namespace hush

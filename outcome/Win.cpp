/*
 * Shows the win window on the hub's win event and hands its button's click back to the hub as a
 * restart.
 */
#include "outcome/Win.h"

#include "core/IGameHandler.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"

namespace hush {

void Win::Register(engine::ComponentType& type) {
    type.Field("_windowWin", &Win::_windowWin);
    type.Field("_onRestartButton", &Win::_onRestartButton);
}

void Win::Initialize(IGameHandler& gameHandler) {
    // Hidden before subscribing, so a window saved as visible waits for the win.
    DisableView();
    _gameHandler = &gameHandler;
    _winGame = _gameHandler->OnWinGame().Subscribe(this, &Win::OnWinGame);
    if (engine::Button* button = _onRestartButton.Get()) {
        _restartClicked = button->OnClick.Subscribe(this, &Win::OnRestartButton);
    }
}

void Win::OnWinGame() { EnableView(); }

void Win::EnableView() { engine::SetShown(_windowWin, true); }

void Win::DisableView() { engine::SetShown(_windowWin, false); }

// Passes true, where the lose screen's restarts pass false.
void Win::OnRestartButton() { _gameHandler->RestartGame(true); }

}  // namespace hush

/*
 * Runs the lose screen from the hub's loss event to either a revive or a restart. No single field
 * holds the state: it is read from the fade's tween handle, the restart button's active flag and
 * _isRestarting, and OnLoseGame checks all three. Initialize has to run first, because the
 * handlers use the service pointers it sets. Both restart clicks meet in Restart, while the
 * extra-life click goes through a rewarded video to OnCompleteExtraLife.
 */
#include "outcome/LoseScreen.h"

#include "core/IAdsService.h"
#include "core/IGameHandler.h"
#include "core/NamedAction.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "outcome/TextTween.h"

namespace hush {

namespace {

constexpr float FadeSeconds = 3.f;

}  // namespace

void LoseScreen::Register(engine::ComponentType& type) {
    type.Field("_view", &LoseScreen::_view);
    type.Field("_restartButton", &LoseScreen::_restartButton);
    type.Field("_restartButtonWithSetting", &LoseScreen::_restartButtonWithSetting);
    type.Field("_extraLife", &LoseScreen::_extraLife);
    type.Field("_backgroundImage", &LoseScreen::_backgroundImage);
    type.Observable<LoseScreen>("IsFadingIn", [](const LoseScreen& screen) { return screen.IsFadingIn(); });
    type.Observable<LoseScreen>("IsOffering", [](const LoseScreen& screen) { return screen.IsOffering(); });
    type.Observable<LoseScreen>("IsRestarting", [](const LoseScreen& screen) { return screen._isRestarting; });
}

void LoseScreen::Initialize(IGameHandler& gameHandler, IAdsService& adsService) {
    _adsService = &adsService;
    engine::SetShown(_restartButton, false);
    _gameHandler = &gameHandler;
    _loseGame = _gameHandler->OnLoseGame().Subscribe(this, &LoseScreen::OnLoseGame);
    if (engine::Button* button = _restartButton.Get()) {
        _restartClicked = button->OnClick.Subscribe(this, &LoseScreen::OnClickRestartGameInterstitial);
    }
    if (engine::Button* button = _restartButtonWithSetting.Get()) {
        _restartWithSettingClicked =
            button->OnClick.Subscribe(this, &LoseScreen::OnClickRestartGameWithSettingInterstitial);
    }
    if (engine::Button* button = _extraLife.Get()) {
        _extraLifeClicked = button->OnClick.Subscribe(this, &LoseScreen::OnExtraLife);
    }
    // Puts the screen in its hidden state whatever the scene was saved with, and leaves the
    // message transparent for the first fade.
    DisableView();
}

void LoseScreen::OnLoseGame() {
    // The hub raises a loss again for a second cry: the running fade, or the offer, stays as it is.
    if (IsFadingIn() || IsOffering() || _isRestarting) return;
    engine::SetShown(_backgroundImage, true);
    engine::Text* message = _view.Get();
    // With no message there is no fade whose end could bring up the buttons, so they are shown at
    // once.
    if (!message) return EnableView();
    // Only the alpha changes, as the target keeps the message's red, green and blue. The tween is
    // tied to the label and not to this screen, so its completion looks the screen up through a
    // handle.
    _fade =
        TweenColor(*message, WithAlpha(message->Color, 1.f), FadeSeconds).OnComplete([self = HandleAs<LoseScreen>()] {
            if (LoseScreen* screen = self.Get()) screen->EnableView();
        });
}

void LoseScreen::OnExtraLife() {
    if (_isRestarting) return;
    // Without a video the ads service raises its not-available report, which the notice shows.
    if (!_adsService->TryShowRewarded()) return;
    _adsService->ShowRewarded(
        NamedAction::Guarded("OnCompleteExtraLife", HandleAs<LoseScreen>(), &LoseScreen::OnCompleteExtraLife));
}

void LoseScreen::OnCompleteExtraLife() {
    if (_isRestarting) return;
    _gameHandler->ExtraLife();
    // Hiding the restart button also ends IsOffering, so the next loss is answered again.
    DisableView();
}

void LoseScreen::OnClickRestartGameInterstitial() { Restart(&LoseScreen::RestartGame, "RestartGame"); }

void LoseScreen::OnClickRestartGameWithSettingInterstitial() {
    Restart(&LoseScreen::RestartGameWithSettingWindow, "RestartGameWithSettingWindow");
}

// The flag is set before any advert is tried, so a second press stops at the first line. Nothing
// here clears it again. When no interstitial is shown, the chosen restart runs within this same
// call.
void LoseScreen::Restart(void (LoseScreen::*restart)(), const char* name) {
    if (_isRestarting) return;
    _isRestarting = true;
    if (!_adsService->TryShowInterstitial()) return (this->*restart)();
    // The reload comes when the interstitial ends, whether it was watched, closed or failed.
    _adsService->ShowInterstitial(NamedAction::Guarded(name, HandleAs<LoseScreen>(), restart));
}

void LoseScreen::RestartGame() { _gameHandler->RestartGame(false); }

void LoseScreen::RestartGameWithSettingWindow() { _gameHandler->RestartGameWithSetting(false); }

void LoseScreen::EnableView() {
    engine::SetShown(_restartButtonWithSetting, true);
    engine::SetShown(_restartButton, true);
    engine::SetShown(_extraLife, true);
}

void LoseScreen::DisableView() {
    // The fade goes first: left running, it would keep raising the message's alpha and bring the
    // buttons back at its end.
    _fade.Kill();
    engine::SetShown(_backgroundImage, false);
    engine::SetShown(_restartButtonWithSetting, false);
    engine::SetShown(_restartButton, false);
    engine::SetShown(_extraLife, false);
    if (engine::Text* message = _view.Get()) message->Color = WithAlpha(message->Color, 0.f);
}

// An unset restart button counts as not offering.
bool LoseScreen::IsOffering() const {
    const engine::Button* restart = _restartButton.Get();
    return restart && restart->Object().ActiveSelf();
}

}  // namespace hush

#pragma once

#include "core/IAdsService.h"
#include "core/IGameHandler.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Tween.h"

namespace hush::engine {
class Button;
class ComponentType;
class Image;
class Text;
}  // namespace hush::engine

namespace hush {

// The lose screen: on a loss its backdrop shows and its message fades in over 3 s, then it offers an extra life
// for a rewarded video, a restart and a restart that opens the settings window again; both restarts show an
// interstitial first when one is ready.
//
// Hidden -> FadingIn -> Offering -> Hidden again after a completed video (or the scene reloads on a restart). A
// loss raised again while the message fades in or while the buttons are offered changes nothing. Once a restart
// has been asked for, the screen answers nothing more: a second press while its interstitial runs, or a video
// completed meanwhile, neither reloads the scene twice nor revives the player behind it. Every callback it hands
// the ads service does nothing once the screen is gone with its scene.
class LoseScreen final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Text> _view;
    engine::Handle<engine::Button> _restartButton;
    engine::Handle<engine::Button> _restartButtonWithSetting;
    engine::Handle<engine::Button> _extraLife;
    engine::Handle<engine::Image> _backgroundImage;

    void Initialize(IGameHandler& gameHandler, IAdsService& adsService);
    void OnLoseGame();
    void OnExtraLife();
    void OnClickRestartGameInterstitial();
    void OnClickRestartGameWithSettingInterstitial();
    // The reward of a video watched to the end.
    void OnCompleteExtraLife();
    void RestartGame();
    void RestartGameWithSettingWindow();
    void EnableView();
    void DisableView();

    [[nodiscard]] bool IsFadingIn() const { return _fade.IsActive(); }
    [[nodiscard]] bool IsOffering() const;
    [[nodiscard]] bool IsRestarting() const { return _isRestarting; }

private:
    // Through an interstitial when one is ready, else at once; once per scene.
    void Restart(void (LoseScreen::*restart)(), const char* name);

    IGameHandler* _gameHandler = nullptr;
    IAdsService* _adsService = nullptr;
    engine::Subscription _loseGame;
    engine::Subscription _restartClicked;
    engine::Subscription _restartWithSettingClicked;
    engine::Subscription _extraLifeClicked;
    engine::TweenHandle _fade;
    bool _isRestarting = false;
};

}  // namespace hush

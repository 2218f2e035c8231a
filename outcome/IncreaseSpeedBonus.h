#pragma once

#include "core/IAdsService.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Button;
class ComponentType;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush {

// The speed bonus a rewarded video buys: the player walks faster for 300 s of unpaused play (walking or not),
// with the time left shown as "mm:ss"; then the offer comes back.
//
// Offer (the offer shown, normal speed) -> Bonus (the countdown shown, bonus speed) after a video watched to the
// end -> Offer again when the 300 s are up. A reward that arrives while the game is paused (a loss, the settings
// window) waits for play to resume before it starts the bonus, so a paused or dead player is left alone and the
// bonus's time is all play.
class IncreaseSpeedBonus final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _buttonIncrease;
    engine::Handle<engine::SceneObject> _containerAds;
    // Its own active flag is the bonus state.
    engine::Handle<engine::SceneObject> _containerTimer;
    engine::Handle<engine::Text> _textTimer;

    void Initialize(IMovement& movement, IAdsService& adsService, IPauseProvider& pauseProvider);
    void OnClickIncreaseSpeed();
    // The reward of a video watched to the end.
    void OnCompleteReward();
    void EnableTimerIncrease();
    void DisableTimer();
    [[nodiscard]] bool IsEnableBonus() const;
    [[nodiscard]] bool IsPause() const;
    // `timer`: seconds of bonus elapsed.
    void UpdateTimeDisplay(float timer);

    [[nodiscard]] float FixedTime() const { return _fixedTime; }
    [[nodiscard]] bool IsRewardPending() const { return _isRewardPending; }

    void FixedUpdate() override;

private:
    IMovement* _movement = nullptr;
    IAdsService* _adsService = nullptr;
    IPauseProvider* _pauseProvider = nullptr;
    float _fixedTime = 0.f;
    // Seconds of one bonus; fixed.
    float _duration = 300.f;
    bool _isRewardPending = false;
    engine::Subscription _clicked;
};

}  // namespace hush

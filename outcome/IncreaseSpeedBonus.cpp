/*
 * Trades a rewarded video for a timed speed bonus. A click asks the ads service for a video, and
 * its completion callback either starts the bonus or, during a pause, leaves a flag that
 * FixedUpdate acts on at the first unpaused step. Whether a bonus runs is read from the timer
 * container's active flag, so showing or hiding that container is itself the change of state.
 * Initialize must come before clicks and rewards, because it sets the movement and ads pointers
 * they use.
 */
#include "outcome/IncreaseSpeedBonus.h"

#include <cmath>

#include "core/IAdsService.h"
#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "core/NamedAction.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace hush {

void IncreaseSpeedBonus::Register(engine::ComponentType& type) {
    type.Field("_buttonIncrease", &IncreaseSpeedBonus::_buttonIncrease);
    type.Field("_containerAds", &IncreaseSpeedBonus::_containerAds);
    type.Field("_containerTimer", &IncreaseSpeedBonus::_containerTimer);
    type.Field("_textTimer", &IncreaseSpeedBonus::_textTimer);
    type.Observable<IncreaseSpeedBonus>("IsEnableBonus",
                                        [](const IncreaseSpeedBonus& bonus) { return bonus.IsEnableBonus(); });
    type.Observable<IncreaseSpeedBonus>("_fixedTime", [](const IncreaseSpeedBonus& bonus) { return bonus._fixedTime; });
    type.Observable<IncreaseSpeedBonus>("IsRewardPending",
                                        [](const IncreaseSpeedBonus& bonus) { return bonus._isRewardPending; });
}

void IncreaseSpeedBonus::Initialize(IMovement& movement, IAdsService& adsService, IPauseProvider& pauseProvider) {
    _movement = &movement;
    _adsService = &adsService;
    _pauseProvider = &pauseProvider;
    if (engine::Button* button = _buttonIncrease.Get()) {
        _clicked = button->OnClick.Subscribe(this, &IncreaseSpeedBonus::OnClickIncreaseSpeed);
    }
    // Forces the offer state, whichever containers the scene left active. It must follow the
    // assignment of _movement, which DisableTimer uses.
    DisableTimer();
}

void IncreaseSpeedBonus::OnClickIncreaseSpeed() {
    // A bonus running, or one already paid for, asks for no second video.
    if (IsEnableBonus() || _isRewardPending) return;
    if (!_adsService->TryShowRewarded()) return;
    _adsService->ShowRewarded(NamedAction::Guarded("OnCompleteReward", HandleAs<IncreaseSpeedBonus>(),
                                                   &IncreaseSpeedBonus::OnCompleteReward));
}

void IncreaseSpeedBonus::OnCompleteReward() {
    // A reward that arrives during a bonus is dropped: it neither restarts nor extends the
    // countdown.
    if (IsEnableBonus()) return;
    if (IsPause()) {
        _isRewardPending = true;
        return;
    }
    EnableTimerIncrease();
}

// Leaves the elapsed time alone: DisableTimer has already zeroed it, in Initialize or at the end
// of the previous bonus.
void IncreaseSpeedBonus::EnableTimerIncrease() {
    _isRewardPending = false;
    _movement->ActivateBonusSpeed();
    if (engine::SceneObject* timer = _containerTimer.Get()) timer->SetActive(true);
    if (engine::SceneObject* offer = _containerAds.Get()) offer->SetActive(false);
}

void IncreaseSpeedBonus::DisableTimer() {
    _movement->DisableBonusSpeed();
    if (engine::SceneObject* timer = _containerTimer.Get()) timer->SetActive(false);
    if (engine::SceneObject* offer = _containerAds.Get()) offer->SetActive(true);
    _fixedTime = 0.f;
}

bool IncreaseSpeedBonus::IsEnableBonus() const {
    const engine::SceneObject* timer = _containerTimer.Get();
    return timer && timer->ActiveSelf();
}

bool IncreaseSpeedBonus::IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }

void IncreaseSpeedBonus::FixedUpdate() {
    if (IsPause()) return;
    // After the pause check, so a waiting reward starts only in play. The step that starts the
    // bonus also counts towards it.
    if (_isRewardPending) EnableTimerIncrease();
    if (!IsEnableBonus()) return;
    _fixedTime += GetEngine().GetTime().DeltaTime();
    if (_fixedTime >= _duration) {
        _fixedTime = 0.f;
        DisableTimer();
    }
    // On the last step the elapsed time is back at 0, so this writes "05:00" into the text, ready
    // for the next bonus.
    UpdateTimeDisplay(_fixedTime);
}

void IncreaseSpeedBonus::UpdateTimeDisplay(float timer) {
    const float left = _duration - timer;
    // Both parts round down: at 100.5 s elapsed, 199.5 s are left, which gives 3 minutes and 19
    // seconds, "03:19".
    const int minutes = static_cast<int>(std::floor(left / 60.f));
    const int seconds = static_cast<int>(std::floor(std::fmod(left, 60.f)));
    if (engine::Text* text = _textTimer.Get())
        text->SetText(engine::Format::Compose("{0:00}:{1:00}", minutes, seconds));
}

}  // namespace hush

/*
 * Runs two clocks from one fixed step: a long one that opens a countdown if an interstitial is
 * ready, and a one-second one that moves the countdown on and asks for the interstitial at zero.
 * OnShowInterstitialDelayView opens the countdown and OnShowInterstitial closes it. Readiness is
 * asked at both points, since it can change in the seconds between.
 */
#include "outcome/InterstitialEveryTime.h"

#include "core/IAdsService.h"
#include "core/IPauseProvider.h"
#include "core/NamedAction.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"

namespace hush {

namespace {

// Must equal the initial value of _valueTimer: the first countdown starts from that one, later
// ones from this.
constexpr int CountdownFrom = 3;

}  // namespace

void InterstitialEveryTime::Register(engine::ComponentType& type) {
    type.Field("_interView", &InterstitialEveryTime::_interView);
    type.Field("_tickSound", &InterstitialEveryTime::_tickSound);
    type.Observable<InterstitialEveryTime>("_fixedTime",
                                           [](const InterstitialEveryTime& timed) { return timed._fixedTime; });
    type.Observable<InterstitialEveryTime>("_valueTimer",
                                           [](const InterstitialEveryTime& timed) { return timed._valueTimer; });
    type.Observable<InterstitialEveryTime>("_isTimeInterstiail",
                                           [](const InterstitialEveryTime& timed) { return timed._isTimeInterstiail; });
}

void InterstitialEveryTime::Initialize(IAdsService& adsService, IPauseProvider& pauseProvider) {
    _adsService = &adsService;
    _pauseProvider = &pauseProvider;
    // EnableView does not write the text, so it has to hold the starting number before the notice
    // is first shown.
    UpdateView(_valueTimer);
    DisableView();
}

void InterstitialEveryTime::FixedUpdate() {
    if (IsPause()) return;
    const float step = GetEngine().GetTime().DeltaTime();
    _fixedTime += step;
    if (_fixedTime >= _delaySeconds) {
        _fixedTime = 0.f;
        OnShowInterstitialDelayView();
    }
    if (!_isTimeInterstiail) return;
    _secondFixedTime += step;
    if (_secondFixedTime < _second) return;
    _secondFixedTime = 0.f;
    --_valueTimer;
    UpdateView(_valueTimer);
    // The value goes 3, 2, 1, 0: the tick plays at 2 and 1, and at 0 the interstitial takes its
    // place. The 0 just written is replaced and hidden in the same step.
    if (_valueTimer <= 0) {
        OnShowInterstitial();
    } else if (engine::AudioSource* tick = _tickSound.Get()) {
        tick->Play();
    }
}

void InterstitialEveryTime::OnShowInterstitialDelayView() {
    // The period has already been reset, so when nothing is ready the next try comes a whole
    // period later.
    if (!_adsService->TryShowInterstitial()) return;
    EnableView();
    _isTimeInterstiail = true;
}

void InterstitialEveryTime::OnShowInterstitial() {
    // The waiting state is restored before readiness is checked, so the early return below also
    // leaves the notice hidden and the countdown ready to run again.
    _isTimeInterstiail = false;
    _valueTimer = CountdownFrom;
    DisableView();
    UpdateView(_valueTimer);
    if (!_adsService->TryShowInterstitial()) return;
    _adsService->ShowInterstitial(
        NamedAction::Guarded("DoNothing", HandleAs<InterstitialEveryTime>(), &InterstitialEveryTime::DoNothing));
}

void InterstitialEveryTime::EnableView() { engine::SetShown(_interView, true); }

void InterstitialEveryTime::DisableView() { engine::SetShown(_interView, false); }

void InterstitialEveryTime::UpdateView(int value) {
    if (engine::Text* view = _interView.Get()) view->SetText(engine::Format::Compose(NoticeText, value));
}

bool InterstitialEveryTime::IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }

}  // namespace hush

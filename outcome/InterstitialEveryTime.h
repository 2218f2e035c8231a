#pragma once

#include "core/IAdsService.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class AudioSource;
class ComponentType;
class Text;
}  // namespace hush::engine

namespace hush {

// An interstitial every 90 s of unpaused play: when one is ready at the period, the notice "Advertising in 3..."
// counts down a second at a time (3, 2, 1) and then the interstitial is shown, if it is still ready. Both clocks
// stand still while the game is paused, a running countdown with its notice on screen. The period keeps running
// through the countdown, so attempts are 90 s apart.
//
// Waiting (the notice hidden, holding 3) -> Counting (shown, 3, 2, 1) when the period passes with an interstitial
// ready -> Waiting at the third tick.
class InterstitialEveryTime final : public engine::Component {
public:
    static constexpr const char* NoticeText = "Advertising in {0}...";

    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Text> _interView;
    // Optional: played at each number the countdown moves on to.
    engine::Handle<engine::AudioSource> _tickSound;

    void Initialize(IAdsService& adsService, IPauseProvider& pauseProvider);
    void OnShowInterstitialDelayView();
    void OnShowInterstitial();
    void EnableView();
    void DisableView();
    void UpdateView(int value);
    [[nodiscard]] bool IsPause() const;
    void DoNothing() {}

    [[nodiscard]] bool IsCounting() const { return _isTimeInterstiail; }
    [[nodiscard]] int ValueTimer() const { return _valueTimer; }

    void FixedUpdate() override;

private:
    IAdsService* _adsService = nullptr;
    IPauseProvider* _pauseProvider = nullptr;
    // Seconds; fixed.
    float _delaySeconds = 90.f;
    float _second = 1.f;
    float _fixedTime = 0.f;
    float _secondFixedTime = 0.f;
    int _valueTimer = 3;
    bool _isTimeInterstiail = false;
};

}  // namespace hush

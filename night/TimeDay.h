#pragma once

#include <string_view>

#include "core/IMovement.h"
#include "core/IPauseProvider.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The day-to-night clock. It counts the seconds the player walks while the game is not paused; at
// `_secondToNight` night falls, once and for good: over 15 s the sky and the fog darken and the fog thickens, and
// OnNight tells the spawner and the ambience. Its creation sets the day look, since the sky material is shared
// and the last game may have left it dark.
class TimeDay final : public engine::Component {
public:
    // The day look, set when the clock is created, and what night turns it to over NightFallSeconds.
    static constexpr engine::Color DaySkyTint{0.362718f, 0.51f, 0.53f, 1.f};
    static constexpr engine::Color DayFogColor{0.4680936f, 0.6f, 0.63f, 1.f};
    static constexpr float DayFogDensity = 0.05f;
    static constexpr engine::Color NightSkyTint{0.063f, 0.063f, 0.063f, 1.f};
    static constexpr engine::Color NightFogColor{0.082f, 0.082f, 0.082f, 1.f};
    static constexpr float NightFogDensity = 0.25f;
    static constexpr float NightFallSeconds = 15.f;

    static void Register(engine::ComponentType& type);

    void Initialize(IPauseProvider& pauseProvider, IMovement& movement);

    void Awake() override;
    void FixedUpdate() override;

    // Nightfall: "OnNight", the three tweens, then OnNight. Called by the clock.
    void Night();
    [[nodiscard]] bool IsNight() const { return _isNight; }
    [[nodiscard]] bool IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }
    [[nodiscard]] bool IsMovement() const { return _movement && _movement->IsMovement(); }
    [[nodiscard]] float FixedTime() const { return _fixedTime; }

    engine::Sink<> OnNight{_onNight};

private:
    int _secondToNight = 30;
    IPauseProvider* _pauseProvider = nullptr;
    IMovement* _movement = nullptr;
    float _fixedTime = 0.f;
    bool _isNight = false;
    engine::Event<> _onNight;
};

}  // namespace hush

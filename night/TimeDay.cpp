/*
 * Counts walked, unpaused seconds up to a threshold, then starts the change of sky and fog and
 * raises an event for its subscribers. Awake writes the day values straight into the engine's
 * render settings, while Night reaches the dark ones through tweens. The flag set in Night also
 * ends the count in FixedUpdate.
 */
#include "night/TimeDay.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTweens.h"

namespace hush {

void TimeDay::Register(engine::ComponentType& type) {
    type.Field("_secondToNight", &TimeDay::_secondToNight).Range(0, 3600);
    type.Observable<TimeDay>("_isNight", [](const TimeDay& t) { return t._isNight; });
    type.Observable<TimeDay>("_fixedTime", [](const TimeDay& t) { return t._fixedTime; });
}

void TimeDay::Initialize(IPauseProvider& pauseProvider, IMovement& movement) {
    _pauseProvider = &pauseProvider;
    _movement = &movement;
    GetEngine().Log().Log("Time day");
}

void TimeDay::Awake() {
    engine::RenderSettings& look = GetEngine().GetRenderSettings();
    look.Skybox.SetColor(engine::RenderSettings::SkyTint, DaySkyTint);
    look.FogColor = DayFogColor;
    look.FogDensity = DayFogDensity;
}

void TimeDay::FixedUpdate() {
    if (IsPause() || !IsMovement() || _isNight) return;
    _fixedTime += GetEngine().GetTime().DeltaTime();
    // A threshold of 0 is allowed and brings night on the first step that is walked and not
    // paused.
    if (_fixedTime >= static_cast<float>(_secondToNight)) {
        _fixedTime = 0.f;
        Night();
    }
}

void TimeDay::Night() {
    engine::Engine& engine = GetEngine();
    engine.Log().Log("OnNight");
    // Owned by the clock: a restart during the fall ends them, so the next game's day stays day.
    engine::TweenSkyColor(engine, Watch(), std::string(engine::RenderSettings::SkyTint), NightSkyTint, NightFallSeconds);
    engine::TweenFogColor(engine, Watch(), NightFogColor, NightFallSeconds);
    engine::TweenFogDensity(engine, Watch(), NightFogDensity, NightFallSeconds);
    // Set before the event is raised, so a subscriber that asks IsNight from its handler already
    // gets true.
    _isNight = true;
    _onNight.Raise();
}

}  // namespace hush

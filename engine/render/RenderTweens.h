#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "engine/Tween.h"

namespace hush::engine {

class Engine;

// Tweens of the engine's render settings, each from the value it has when the tween starts. The settings outlive
// every scene, so each tween names an owner and ends (without its completion) when the owner dies: a night that
// falls while the game restarts must not darken the next game's day.
TweenHandle TweenFogColor(Engine& engine, LifeWatch owner, Color to, float seconds);
TweenHandle TweenFogDensity(Engine& engine, LifeWatch owner, float to, float seconds);
TweenHandle TweenAmbientLight(Engine& engine, LifeWatch owner, Color to, float seconds);
// A colour property of the shared sky material ("_Tint", say).
TweenHandle TweenSkyColor(Engine& engine, LifeWatch owner, std::string property, Color to, float seconds);

}  // namespace hush::engine

/*
 * Copies the authored tint to the shared skybox once, on waking; changing Tint later does nothing
 * by itself.
 */
#include "levels/LevelSky.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/render/RenderSettings.h"

namespace hush {

void LevelSky::Register(engine::ComponentType& type) { type.Field("Tint", &LevelSky::Tint); }

void LevelSky::Awake() { GetEngine().GetRenderSettings().Skybox.SetColor(engine::RenderSettings::SkyTint, Tint); }

}  // namespace hush

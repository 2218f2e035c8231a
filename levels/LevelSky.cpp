#include "levels/LevelSky.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/render/RenderSettings.h"

namespace hush {

namespace {
constexpr const char* TintColorKey = "_Tint";
}

void LevelSky::Register(engine::ComponentType& type) { type.Field("Tint", &LevelSky::Tint); }

void LevelSky::Awake() { GetEngine().GetRenderSettings().Skybox.SetColor(TintColorKey, Tint); }

}  // namespace hush

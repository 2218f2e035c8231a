/*
 * Starts tweens on the fog, ambient light and sky colour by giving the engine's tween system a
 * getter, a setter, a target and a duration. The getters and setters hold references into the
 * engine's render settings, so those must stay in place while a tween can still run.
 */
#include "engine/render/RenderTweens.h"

#include "engine/Engine.h"

namespace hush::engine {

TweenHandle TweenFogColor(Engine& engine, LifeWatch owner, Color to, float seconds) {
    RenderSettings& settings = engine.GetRenderSettings();
    return engine.Tweens().To(
        std::move(owner), [&settings] { return settings.FogColor; }, [&settings](Color c) { settings.FogColor = c; },
        to, seconds);
}

TweenHandle TweenFogDensity(Engine& engine, LifeWatch owner, float to, float seconds) {
    RenderSettings& settings = engine.GetRenderSettings();
    return engine.Tweens().To(
        std::move(owner), [&settings] { return settings.FogDensity; },
        [&settings](float density) { settings.FogDensity = density; }, to, seconds);
}

TweenHandle TweenAmbientLight(Engine& engine, LifeWatch owner, Color to, float seconds) {
    RenderSettings& settings = engine.GetRenderSettings();
    return engine.Tweens().To(
        std::move(owner), [&settings] { return settings.AmbientLight; },
        [&settings](Color c) { settings.AmbientLight = c; }, to, seconds);
}

TweenHandle TweenSkyColor(Engine& engine, LifeWatch owner, std::string property, Color to, float seconds) {
    SharedMaterial& sky = engine.GetRenderSettings().Skybox;
    // Both lambdas copy the property's name because the parameter is gone once this returns. A
    // property never set starts from white, GetColor's fallback.
    return engine.Tweens().To(
        std::move(owner), [&sky, property] { return sky.GetColor(property); },
        [&sky, property](Color c) { sky.SetColor(property, c); }, to, seconds);
}

}  // namespace hush::engine

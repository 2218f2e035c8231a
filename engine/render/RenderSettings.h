#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/Color.h"

namespace hush::engine {

// A material shared by every scene of a run (the sky's): a colour set on it outlives the scene that set it, so a
// scene that wants a known look must set it again when it loads.
class SharedMaterial {
public:
    // An unset property reads as white, the material's neutral tint.
    [[nodiscard]] Color GetColor(std::string_view property) const {
        const auto found = _colors.find(property);
        return found == _colors.end() ? Color::White() : found->second;
    }
    void SetColor(std::string_view property, Color color) { _colors.insert_or_assign(std::string(property), color); }
    // Every colour set so far, by property name.
    [[nodiscard]] const std::map<std::string, Color, std::less<>>& Colors() const { return _colors; }

private:
    std::map<std::string, Color, std::less<>> _colors;
};

struct SceneRenderSettings;

// How the scene is lit and fogged. Fog is exponential: a fragment at distance d keeps exp(-density * d) of its own
// colour and takes the rest from FogColor. The engine keeps one for its whole run; a scene load resets the fog and
// the ambient light to the scene file's values (or these defaults), never the sky material.
struct RenderSettings {
    bool Fog = true;
    Color FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float FogDensity = 0.01f;
    Color AmbientLight{0.2f, 0.2f, 0.2f, 1.0f};
    SharedMaterial Skybox;
    // The sky material's tint: one half leaves the dome's gradient as it is, less darkens it.
    static constexpr std::string_view SkyTint = "_Tint";

    // Takes a scene's fog and ambient light; the sky material is shared, so it keeps what it has.
    void ApplyScene(const SceneRenderSettings& scene);
};

// What a scene sets when it loads (its file's "render" key): fog and ambient light, never the sky material.
// Whatever the file leaves out is RenderSettings' default, so every load starts from a known look.
struct SceneRenderSettings {
    bool Fog = RenderSettings().Fog;
    Color FogColor = RenderSettings().FogColor;
    float FogDensity = RenderSettings().FogDensity;
    Color AmbientLight = RenderSettings().AmbientLight;
};

inline void RenderSettings::ApplyScene(const SceneRenderSettings& scene) {
    Fog = scene.Fog;
    FogColor = scene.FogColor;
    FogDensity = scene.FogDensity;
    AmbientLight = scene.AmbientLight;
}

}  // namespace hush::engine

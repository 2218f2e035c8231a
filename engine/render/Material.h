#pragma once

#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/DataAsset.h"
#include "engine/render/PictureRef.h"

namespace hush::engine {

class AssetType;

// How a surface looks: shared by every mesh that names it (content/assets/NAME.json, "type": "Material").
class Material final : public DataAsset {
public:
    static void Register(AssetType& type);

    // The surface's colour; multiplies the picture's.
    engine::Color Color = engine::Color{0.6f, 0.6f, 0.6f, 1.f};
    // Painted over the mesh's texture coordinates, repeated Tiling times across them; empty for none.
    PictureRef Picture;
    glm::vec2 Tiling{1.f, 1.f};
    // How much the procedural noise breaks up the colour (0: flat, 1: strongly mottled), and how many metres of the
    // world one stretch of it covers. The noise lies in world space, so a long wall is not a stretched small one.
    float Noise = 0.f;
    float NoiseScale = 2.f;
    // Light the surface gives off itself, unlit and unfogged in part: eyes that shine in the dark.
    engine::Color Emission = engine::Color::Black();
    // 0 for a matt surface, 1 for a wet, glossy one that catches the torch.
    float Glossiness = 0.f;
    // Both sides of every triangle are drawn (leaves, cloth, a sign seen from behind).
    bool DoubleSided = false;
};

}  // namespace hush::engine

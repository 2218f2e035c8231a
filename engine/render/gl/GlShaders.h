#pragma once

#include <span>
#include <string_view>

namespace hush::engine::gl {

// One shader program's sources, GLSL 3.30 core.
struct ShaderSource {
    std::string_view Name;
    std::string_view Vertex;
    std::string_view Fragment;
};

// The lit meshes with their materials, lights and fog; the sky dome; the closing pass (vignette, grain).
inline constexpr std::size_t MeshShader = 0;
inline constexpr std::size_t SkyShader = 1;
inline constexpr std::size_t PostShader = 2;

// Every program the renderer uses, in the order of the constants above.
[[nodiscard]] std::span<const ShaderSource> Shaders();

// How many lights a mesh is lit by at most.
inline constexpr int MaxLights = 8;

}  // namespace hush::engine::gl

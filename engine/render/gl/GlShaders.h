#pragma once

#include <string>
#include <vector>

namespace hush::engine::gl {

// One shader program's sources, GLSL 3.30 core.
struct ShaderSource {
    std::string Name;
    std::string Vertex;
    std::string Fragment;
};

// How many lights a mesh is lit by at most.
inline constexpr int MaxLights = 8;

// What a material needs of the mesh program, as bits: its picture, its noise, a highlight, a glow through the fog.
inline constexpr unsigned MeshPicture = 1u;
inline constexpr unsigned MeshNoise = 2u;
inline constexpr unsigned MeshGloss = 4u;
inline constexpr unsigned MeshGlows = 8u;
inline constexpr unsigned MeshAllFeatures = 15u;

// The lit meshes with their materials, lights and fog, one variant for each number of lights (0 to MaxLights) and
// each set of material features (the bits above); the
// sky dome (`hidden`: the cheaper one for a fog so thick that only the fog and the torch's beam show); the pass that
// scales the 3D picture up to the window.
[[nodiscard]] ShaderSource MeshShader(int lights, unsigned features);
[[nodiscard]] ShaderSource SkyShader(bool hidden);
[[nodiscard]] ShaderSource PostShader();
// Every program the renderer can use.
[[nodiscard]] std::vector<ShaderSource> AllShaders();

}  // namespace hush::engine::gl

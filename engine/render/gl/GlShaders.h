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

// How many vec4 varyings a driver carries out of the vertex stage and into the fragment stage (GL 3.3 promises 60
// components between them).
struct VaryingLimits {
    int VertexOutputs = 15;
    int FragmentInputs = 15;
};

// Whether a mesh program's constants (the draw's, the frame's, each light's) fit through the vertex stage beside its
// own varyings. A software rasteriser (Mesa's llvmpipe) reads a fragment shader's uniforms lane by lane, dozens of
// instructions for each value every time the shader runs; carried by the vertices as flat varyings, they are read
// once a triangle. On a GPU either way costs next to nothing.
[[nodiscard]] bool ConstantsFitThroughVertices(int lights, unsigned features, const VaryingLimits& limits);

// The lit meshes with their materials, lights and fog, one variant for each number of lights (0 to MaxLights) and
// each set of material features (the bits above), their constants as uniforms or `throughVertices`; the sky dome
// (`hidden`: the cheaper one for a fog so thick that only the fog and the torch's beam show), its constants always
// through its three vertices; the pass that scales the 3D picture up to the window.
[[nodiscard]] ShaderSource MeshShader(int lights, unsigned features, bool throughVertices);
[[nodiscard]] ShaderSource SkyShader(bool hidden);
[[nodiscard]] ShaderSource PostShader();
// The UI's triangles: a vertex colour times a picture, or (`textured` false) the colour alone, for the flat fills,
// which a software rasteriser then draws without sampling the font atlas's white pixel at each of their pixels.
[[nodiscard]] ShaderSource UiShader(bool textured);
// Every program the renderer can use on a driver with these limits.
[[nodiscard]] std::vector<ShaderSource> AllShaders(const VaryingLimits& limits);

}  // namespace hush::engine::gl

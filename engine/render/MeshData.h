#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>
#include <vector>

namespace hush::engine {

// A mesh that cannot be made or read; the message says which and why.
class MeshError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MeshVertex {
    glm::vec3 Position{0.f};
    glm::vec3 Normal{0.f, 1.f, 0.f};
    // (0, 0) is the picture's top-left corner.
    glm::vec2 Uv{0.f};
    // Multiplies the material's colour (a glTF file's own colours); white for the procedural meshes.
    glm::vec4 Color{1.f};
};

// Triangles in the engine's left-handed space (+X right, +Y up, +Z forward), in the mesh's own units. A triangle
// faces the side from which its corners run counter-clockwise; only that side is drawn.
struct MeshData {
    std::vector<MeshVertex> Vertices;
    std::vector<std::uint32_t> Indices;
    glm::vec3 BoundsMin{0.f};
    glm::vec3 BoundsMax{0.f};

    // Adds a triangle wound so that it faces `outward`.
    void AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, glm::vec3 outward);
    // Recomputes the bounds from the vertices.
    void ComputeBounds();
    // Makes the triangles share vertices that are alike in every way (position, normal, picture coordinates, colour),
    // so each is transformed once when drawn.
    void Weld();
};

// The procedural shapes, all centred on the origin: a 1 x 1 x 1 box, a 1 x 1 plane in XZ facing up, a 1 x 1 quad
// in XY facing -Z (towards a camera in front of it), a sphere of diameter 1, and a capsule and a cylinder of
// diameter 1 and height 2 along Y.
[[nodiscard]] MeshData MakeBoxMesh();
[[nodiscard]] MeshData MakePlaneMesh();
[[nodiscard]] MeshData MakeQuadMesh();
[[nodiscard]] MeshData MakeSphereMesh(int segments = 24, int rings = 16);
[[nodiscard]] MeshData MakeCylinderMesh(int segments = 24);
[[nodiscard]] MeshData MakeCapsuleMesh(int segments = 24, int rings = 8);

}  // namespace hush::engine

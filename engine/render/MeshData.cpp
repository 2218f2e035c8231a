/*
 * Builds the procedural shapes as triangle lists and tidies up finished meshes. Flat faces go
 * through AddFace or AddDisc; round ones are rows of vertices that JoinRows turns into quads. Both
 * paths end in AddTriangle, which appends three fresh vertices and picks the winding from an
 * outward direction, so shape code need not care about corner order. Bounds do not follow as
 * triangles are added, so the makers call ComputeBounds last. Weld is left to the caller, as the
 * makers return their vertices unshared.
 */
#include "engine/render/MeshData.h"

#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <map>
#include <numbers>

namespace hush::engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

MeshVertex Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) { return {position, normal, uv, glm::vec4(1.f)}; }

// One flat face: `right` and `up` as a viewer outside it sees them, each the face's full extent.
void AddFace(MeshData& mesh, glm::vec3 centre, glm::vec3 right, glm::vec3 up, glm::vec3 normal) {
    // The lower corners get v = 1, as pictures start at the top left. One wrong sign in `right` or
    // `up` would mirror the picture but not turn the face inside out, since the winding comes from
    // `normal`.
    const MeshVertex bottomLeft = Vertex(centre - right * 0.5f - up * 0.5f, normal, {0.f, 1.f});
    const MeshVertex bottomRight = Vertex(centre + right * 0.5f - up * 0.5f, normal, {1.f, 1.f});
    const MeshVertex topRight = Vertex(centre + right * 0.5f + up * 0.5f, normal, {1.f, 0.f});
    const MeshVertex topLeft = Vertex(centre - right * 0.5f + up * 0.5f, normal, {0.f, 0.f});
    mesh.AddTriangle(bottomLeft, bottomRight, topRight, normal);
    mesh.AddTriangle(bottomLeft, topRight, topLeft, normal);
}

// A point of a sphere of radius `radius` around `centre`: `u` around Y (0..1), `v` from the top (0..1).
glm::vec3 Around(float u, float v) {
    // u = 0 points along +Z and u = 0.25 along +X; v = 0.5 is the equator. The result has length
    // 1, so it serves as the normal and, halved, as the offset from the centre.
    const float theta = u * 2.f * Pi;
    const float phi = v * Pi;
    return {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
}

// Rows of vertices joined into quads; `rows[r][s]` runs from the top down and around.
void JoinRows(MeshData& mesh, const std::vector<std::vector<MeshVertex>>& rows,
              const std::vector<glm::vec3>& outwardCentres) {
    // Entry r of `outwardCentres` serves the band between rows r and r + 1, so one entry fewer
    // than there are rows is enough. The rows must be equally long.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        for (std::size_t s = 0; s + 1 < rows[r].size(); ++s) {
            const MeshVertex& a = rows[r][s];
            const MeshVertex& b = rows[r][s + 1];
            const MeshVertex& c = rows[r + 1][s + 1];
            const MeshVertex& d = rows[r + 1][s];
            const glm::vec3 middle = (a.Position + b.Position + c.Position + d.Position) * 0.25f;
            const glm::vec3 outward = middle - outwardCentres[r];
            // A quad that folds to a point at a pole gives one triangle of zero area; it is left out.
            if (glm::length(a.Position - b.Position) > 1e-6f) mesh.AddTriangle(a, b, c, outward);
            // At the bottom pole the sine of pi in float is not exactly zero, so the corners
            // differ by a hair; hence a tolerance and not a test for equality.
            if (glm::length(c.Position - d.Position) > 1e-6f) mesh.AddTriangle(a, c, d, outward);
        }
    }
}

void AddDisc(MeshData& mesh, float y, glm::vec3 normal, int segments) {
    const MeshVertex centre = Vertex({0.f, y, 0.f}, normal, {0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
        const float a0 = static_cast<float>(s) / segments * 2.f * Pi;
        const float a1 = static_cast<float>(s + 1) / segments * 2.f * Pi;
        const glm::vec3 p0(0.5f * std::sin(a0), y, 0.5f * std::cos(a0));
        const glm::vec3 p1(0.5f * std::sin(a1), y, 0.5f * std::cos(a1));
        // The rim lies 0.5 from the axis, so the coordinates stay within 0..1: the rim point at +X
        // gets (1, 0.5).
        mesh.AddTriangle(centre, Vertex(p0, normal, {0.5f + p0.x, 0.5f - p0.z}),
                         Vertex(p1, normal, {0.5f + p1.x, 0.5f - p1.z}), normal);
    }
}

}  // namespace

void MeshData::AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, glm::vec3 outward) {
    const auto base = static_cast<std::uint32_t>(Vertices.size());
    Vertices.push_back(a);
    Vertices.push_back(b);
    Vertices.push_back(c);
    // In this left-handed space a triangle runs counter-clockwise, seen from outside, when the plain cross product
    // of its edges points inwards.
    const bool counterClockwise = glm::dot(glm::cross(b.Position - a.Position, c.Position - a.Position), outward) < 0.f;
    // For the plane's first triangle the edges (1, 0, 0) and (1, 0, 1) cross to (0, -1, 0); its
    // dot product with up is -1, so the corners keep their order. Otherwise the last two are
    // swapped. Only the sign counts, so `outward` need not have length 1.
    Indices.insert(Indices.end(),
                   {base, counterClockwise ? base + 1 : base + 2, counterClockwise ? base + 2 : base + 1});
}

void MeshData::ComputeBounds() {
    if (Vertices.empty()) {
        BoundsMin = BoundsMax = glm::vec3(0.f);
        return;
    }
    // Starting from a real vertex and not from zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    BoundsMin = BoundsMax = Vertices.front().Position;
    for (const MeshVertex& vertex : Vertices) {
        BoundsMin = glm::min(BoundsMin, vertex.Position);
        BoundsMax = glm::max(BoundsMax, vertex.Position);
    }
}

void MeshData::Weld() {
    std::map<std::array<float, 12>, std::uint32_t> seen;
    std::vector<MeshVertex> welded;
    std::vector<std::uint32_t> remap(Vertices.size());
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const MeshVertex& v = Vertices[i];
        const std::array<float, 12> key = {v.Position.x, v.Position.y, v.Position.z, v.Normal.x, v.Normal.y, v.Normal.z,
                                           v.Uv.x,       v.Uv.y,       v.Color.r,    v.Color.g,  v.Color.b,  v.Color.a};
        // The size is read before the push, so it is the index a new vertex is about to get; for a
        // known key emplace keeps the older index. Values must match exactly. A box goes from 36
        // vertices to 24, not 8, because its faces differ in their normals.
        const auto [found, added] = seen.emplace(key, static_cast<std::uint32_t>(welded.size()));
        if (added) welded.push_back(v);
        remap[i] = found->second;
    }
    for (std::uint32_t& index : Indices) index = remap[index];
    Vertices = std::move(welded);
}

MeshData MakeBoxMesh() {
    MeshData mesh;
    const glm::vec3 x(1.f, 0.f, 0.f), y(0.f, 1.f, 0.f), z(0.f, 0.f, 1.f);
    AddFace(mesh, -z * 0.5f, x, y, -z);
    AddFace(mesh, z * 0.5f, -x, y, z);
    AddFace(mesh, x * 0.5f, z, y, x);
    AddFace(mesh, -x * 0.5f, -z, y, -x);
    AddFace(mesh, y * 0.5f, x, z, y);
    AddFace(mesh, -y * 0.5f, x, -z, -y);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakePlaneMesh() {
    MeshData mesh;
    AddFace(mesh, glm::vec3(0.f), {1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 1.f, 0.f});
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeQuadMesh() {
    MeshData mesh;
    AddFace(mesh, glm::vec3(0.f), {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, -1.f});
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeSphereMesh(int segments, int rings) {
    MeshData mesh;
    std::vector<std::vector<MeshVertex>> rows;
    for (int r = 0; r <= rings; ++r) {
        auto& row = rows.emplace_back();
        // One vertex more than there are segments: the last lies where the first does but has u =
        // 1 instead of 0. Sharing the first would run the whole picture backwards across the last
        // quad.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float v = static_cast<float>(r) / rings;
            const glm::vec3 normal = Around(u, v);
            row.push_back(Vertex(normal * 0.5f, normal, {u, v}));
        }
    }
    JoinRows(mesh, rows, std::vector<glm::vec3>(rows.size(), glm::vec3(0.f)));
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeCylinderMesh(int segments) {
    MeshData mesh;
    std::vector<std::vector<MeshVertex>> rows(2);
    for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / segments;
        const glm::vec3 normal = Around(u, 0.5f);
        rows[0].push_back(Vertex(normal * 0.5f + glm::vec3(0.f, 1.f, 0.f), normal, {u, 0.f}));
        rows[1].push_back(Vertex(normal * 0.5f - glm::vec3(0.f, 1.f, 0.f), normal, {u, 1.f}));
    }
    // One centre is enough for the single band: its quads have their middle at y = 0, so the
    // direction from the origin points straight out from the axis.
    JoinRows(mesh, rows, {glm::vec3(0.f)});
    AddDisc(mesh, 1.f, {0.f, 1.f, 0.f}, segments);
    AddDisc(mesh, -1.f, {0.f, -1.f, 0.f}, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MakeCapsuleMesh(int segments, int rings) {
    MeshData mesh;
    // A sphere cut at its equator, the halves pulled 0.5 apart: the cylinder between them is the band of quads
    // joining the two equator rows.
    std::vector<std::vector<MeshVertex>> rows;
    std::vector<glm::vec3> centres;
    for (int r = 0; r <= 2 * rings + 1; ++r) {
        const bool top = r <= rings;
        // The equator comes twice: with 8 rings, row 8 has v = 8 / 16 and row 9 has v = (9 - 1) /
        // 16, both 0.5, but around different centres.
        const float v = top ? static_cast<float>(r) / (2 * rings) : static_cast<float>(r - 1) / (2 * rings);
        const glm::vec3 centre(0.f, top ? 0.5f : -0.5f, 0.f);
        auto& row = rows.emplace_back();
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const glm::vec3 normal = Around(u, v);
            const glm::vec3 position = centre + normal * 0.5f;
            // The picture runs by height, from 0 at y = 1 to 1 at y = -1. With `v` both equator
            // rows would get 0.5 and the band between them would smear one line of the picture.
            row.push_back(Vertex(position, normal, {u, (1.f - position.y) * 0.5f}));
        }
        // A quad between row r and r + 1 bulges away from the centre of the half it belongs to; the band
        // between the halves bulges away from the axis.
        centres.push_back(r < rings    ? glm::vec3(0.f, 0.5f, 0.f)
                          : r == rings ? glm::vec3(0.f)
                                       : glm::vec3(0.f, -0.5f, 0.f));
    }
    JoinRows(mesh, rows, centres);
    mesh.ComputeBounds();
    return mesh;
}

}  // namespace hush::engine

#include "engine/navigation/NavMeshGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"

namespace hush::engine {

namespace {

// Segments around a sphere or capsule; the mesh only needs the footprint roughly right.
constexpr int Around = 12;
// Rings from pole to equator on each cap.
constexpr int CapRings = 3;
// Metres every shape is drawn in by: a face lying exactly on a voxel boundary (round coordinates often do) would
// otherwise also fill the voxel beyond it and cost the mesh a whole cell of clearance more than the agent's radius.
constexpr float Inset = 1e-3f;

// Active itself and under active parents: what will be live once the scene wakes (a scene being loaded has woken
// nothing yet, so the hierarchy flag cannot tell).
bool ActiveChain(const SceneObject& object) {
    for (const SceneObject* each = &object; each; each = each->Parent()) {
        if (!each->ActiveSelf()) return false;
    }
    return true;
}

// A convex shape in its own space, appended with outward-facing triangles (Recast takes a triangle's surface as
// walkable when its normal, by the winding, points up).
class ConvexWriter {
public:
    ConvexWriter(NavMeshGeometry& geometry, glm::vec3 origin, const glm::quat& rotation, bool walkable)
        : _geometry(geometry), _origin(origin), _rotation(rotation), _walkable(walkable) {}

    int Vertex(glm::vec3 local) {
        const glm::vec3 world = _origin + _rotation * local;
        _geometry.Vertices.insert(_geometry.Vertices.end(), {world.x, world.y, world.z});
        return static_cast<int>(_geometry.Vertices.size() / 3) - 1;
    }

    void Triangle(int a, int b, int c) {
        if (a == b || b == c || a == c) return;
        const glm::vec3 pa = At(a), pb = At(b), pc = At(c);
        const glm::vec3 normal = glm::cross(pb - pa, pc - pa);
        // Outward means away from the shape's centre, which lies inside a convex shape.
        if (glm::dot(normal, (pa + pb + pc) / 3.f - _origin) < 0.f) std::swap(b, c);
        _geometry.Triangles.insert(_geometry.Triangles.end(), {a, b, c});
        _geometry.Walkable.push_back(_walkable ? 1 : 0);
    }

    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    [[nodiscard]] glm::vec3 At(int index) const {
        const float* v = &_geometry.Vertices[static_cast<std::size_t>(index) * 3];
        return {v[0], v[1], v[2]};
    }

    NavMeshGeometry& _geometry;
    glm::vec3 _origin;
    glm::quat _rotation;
    bool _walkable;
};

void WriteBox(NavMeshGeometry& geometry, glm::vec3 origin, const glm::quat& rotation, glm::vec3 half, bool walkable) {
    ConvexWriter writer(geometry, origin, rotation, walkable);
    half = glm::max(half - Inset, glm::vec3(Inset));
    std::array<int, 8> corner{};
    for (int i = 0; i < 8; ++i) {
        corner[i] = writer.Vertex({(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    }
    writer.Quad(corner[0], corner[1], corner[3], corner[2]);  // -z
    writer.Quad(corner[4], corner[5], corner[7], corner[6]);  // +z
    writer.Quad(corner[0], corner[1], corner[5], corner[4]);  // -y
    writer.Quad(corner[2], corner[3], corner[7], corner[6]);  // +y
    writer.Quad(corner[0], corner[2], corner[6], corner[4]);  // -x
    writer.Quad(corner[1], corner[3], corner[7], corner[5]);  // +x
}

// A capsule along its own Y axis whose cylinder part is `2 * straight` long; a sphere has `straight` 0.
void WriteRounded(NavMeshGeometry& geometry, glm::vec3 origin, const glm::quat& rotation, float radius,
                  float straight, bool walkable) {
    ConvexWriter writer(geometry, origin, rotation, walkable);
    radius = std::max(radius - Inset, Inset);
    const int top = writer.Vertex({0.f, straight + radius, 0.f});
    const int bottom = writer.Vertex({0.f, -straight - radius, 0.f});
    // Rings from the top cap's first ring down to the bottom cap's last, each of `Around` vertices.
    std::vector<std::array<int, Around>> rings;
    auto ring = [&](float latitude, float y) {
        std::array<int, Around> vertices{};
        for (int i = 0; i < Around; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / Around;
            vertices[i] = writer.Vertex(
                {radius * std::cos(latitude) * std::cos(angle), y, radius * std::cos(latitude) * std::sin(angle)});
        }
        rings.push_back(vertices);
    };
    for (int r = 1; r <= CapRings; ++r) {
        const float latitude = 1.5707963f * (1.f - static_cast<float>(r) / CapRings);
        ring(latitude, straight + radius * std::sin(latitude));
    }
    if (straight > 0.f) ring(0.f, -straight);
    for (int r = CapRings - 1; r >= 1; --r) {
        const float latitude = 1.5707963f * (1.f - static_cast<float>(r) / CapRings);
        ring(latitude, -straight - radius * std::sin(latitude));
    }
    for (int i = 0; i < Around; ++i) {
        const int next = (i + 1) % Around;
        writer.Triangle(top, rings.front()[i], rings.front()[next]);
        writer.Triangle(bottom, rings.back()[i], rings.back()[next]);
        for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
            writer.Quad(rings[r][i], rings[r][next], rings[r + 1][next], rings[r + 1][i]);
        }
    }
}

}  // namespace

NavMeshGeometry NavMeshGeometry::FromScene(const Scene& scene, const NavMeshBuildSettings& settings) {
    NavMeshGeometry geometry;
    scene.ForEachObject([&](SceneObject& object) {
        if (!ActiveChain(object)) return true;
        for (const auto& component : object.Components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || !collider->Enabled() || collider->IsDestroyed() || collider->IsTrigger()) continue;
            if (collider->AttachedRigidBody()) continue;
            geometry.AddCollider(*collider, settings.AgentHeight);
        }
        return true;
    });
    return geometry;
}

void NavMeshGeometry::AddBox(glm::vec3 center, glm::vec3 size, glm::vec3 rotationDegrees, bool walkableTop) {
    const glm::vec3 radians = glm::radians(rotationDegrees);
    // Z, then X, then Y, as every rotation of the engine.
    const glm::quat rotation = glm::angleAxis(radians.y, glm::vec3(0.f, 1.f, 0.f)) *
                               glm::angleAxis(radians.x, glm::vec3(1.f, 0.f, 0.f)) *
                               glm::angleAxis(radians.z, glm::vec3(0.f, 0.f, 1.f));
    WriteBox(*this, center, rotation, glm::abs(size) * 0.5f, walkableTop);
    ++Colliders;
}

void NavMeshGeometry::AddCollider(const Collider& collider, float agentHeight) {
    const Transform& transform = collider.Object().GetTransform();
    const glm::quat rotation = transform.Rotation();
    const glm::vec3 scale = glm::abs(transform.LossyScale());
    const glm::vec3 origin = transform.Position() + rotation * (collider.Center() * transform.LossyScale());
    const ColliderShape shape = collider.Shape();
    // The shape's height in the world, to tell an obstacle from a floor: the vertical reach of its bounding box.
    auto tall = [&](glm::vec3 halfExtents) {
        const glm::mat3 turn = glm::mat3_cast(rotation);
        const float reach = std::abs(turn[0][1]) * halfExtents.x + std::abs(turn[1][1]) * halfExtents.y +
                            std::abs(turn[2][1]) * halfExtents.z;
        return 2.f * reach >= agentHeight;
    };
    switch (shape.Kind) {
    case ShapeKind::Box: {
        const glm::vec3 half = shape.Size * scale * 0.5f;
        WriteBox(*this, origin, rotation, half, !tall(half));
        break;
    }
    case ShapeKind::Sphere: {
        const float radius = shape.Radius * std::max({scale.x, scale.y, scale.z});
        WriteRounded(*this, origin, rotation, radius, 0.f, !tall(glm::vec3(radius)));
        break;
    }
    case ShapeKind::Capsule: {
        const float radius = shape.Radius * std::max(scale.x, scale.z);
        const float height = std::max(shape.Height * scale.y, 2.f * radius);
        WriteRounded(*this, origin, rotation, radius, 0.5f * height - radius,
                     !tall(glm::vec3(radius, 0.5f * height, radius)));
        break;
    }
    }
    ++Colliders;
}

}  // namespace hush::engine

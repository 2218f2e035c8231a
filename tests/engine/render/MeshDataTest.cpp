#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/MeshData.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/Picture.h"
#include "engine/render/PictureCanvas.h"

namespace hush::engine {
namespace {

// Every triangle of a closed convex shape around the origin must face away from it, and every vertex normal too:
// otherwise the renderer, which draws only the front of a triangle, shows holes.
TEST(MeshData, ProceduralShapesFaceOutwardsAndFillTheirBounds) {
    struct Case {
        const char* Name;
        glm::vec3 Min;
        glm::vec3 Max;
        // Zero for the closed shapes: each face points away from the centre. Otherwise the one side it shows.
        glm::vec3 Facing;
    };
    const Case cases[] = {
        {"Box", glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec3(0.f)},
        {"Sphere", glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec3(0.f)},
        {"Cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, glm::vec3(0.f)},
        {"Capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, glm::vec3(0.f)},
        {"Plane", {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, {0.f, 1.f, 0.f}},
        {"Quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {0.f, 0.f, -1.f}},
    };
    MeshLibrary library("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto mesh = library.Get(c.Name);
        ASSERT_FALSE(mesh->Indices.empty());
        ASSERT_EQ(mesh->Indices.size() % 3, 0u);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->BoundsMin[axis], c.Min[axis], 1e-4f);
            EXPECT_NEAR(mesh->BoundsMax[axis], c.Max[axis], 1e-4f);
        }
        int wrong = 0;
        for (std::size_t t = 0; t < mesh->Indices.size(); t += 3) {
            const MeshVertex& a = mesh->Vertices[mesh->Indices[t]];
            const MeshVertex& b = mesh->Vertices[mesh->Indices[t + 1]];
            const MeshVertex& v = mesh->Vertices[mesh->Indices[t + 2]];
            const glm::vec3 outward =
                c.Facing != glm::vec3(0.f) ? c.Facing : (a.Position + b.Position + v.Position) / 3.f;
            // Counter-clockwise seen from outside, in a left-handed space: the plain cross product points inwards.
            if (glm::dot(glm::cross(b.Position - a.Position, v.Position - a.Position), outward) >= 0.f) ++wrong;
            if (glm::dot(a.Normal, outward) <= 0.f) ++wrong;
            EXPECT_NEAR(glm::length(a.Normal), 1.f, 1e-4f);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LT(mesh->Vertices.size(), mesh->Indices.size()) << "the triangles share their vertices";
    }
}

TEST(PictureCanvas, ShapesCoverTheirInsideWithASoftEdgeAndLeaveTheRestAlone) {
    Picture picture(32, 32);
    PictureCanvas canvas(picture);
    canvas.Circle({16.f, 16.f}, 8.25f, Color::Red());
    EXPECT_EQ(picture.At(16, 16), Color::Red());
    EXPECT_EQ(picture.At(2, 2), Color::Clear());
    // On the rim the coverage is partial: neither transparent nor wholly red.
    const Color rim = picture.At(24, 16);
    EXPECT_GT(rim.a, 0.f);
    EXPECT_LT(rim.a, 1.f);
    canvas.Line({0.f, 0.f}, {31.f, 0.f}, 2.f, Color::White());
    EXPECT_EQ(picture.At(10, 0), Color::White());
    EXPECT_EQ(picture.At(10, 4), Color::Clear());
}

}  // namespace
}  // namespace hush::engine

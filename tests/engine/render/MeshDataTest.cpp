#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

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

// The bytes are rounded as std::lround rounds (halves up) for every value a channel can take, clamped to 0..255,
// NaN as 0: the halves themselves, the floats either side of them, out of range and not numbers.
TEST(Picture, ChannelsRoundToTheNearestByteHalvesUpAndClamp) {
    const auto expected = [](float channel) {
        if (!(channel > 0.f)) return 0L;
        return std::lround(std::min(channel, 1.f) * 255.f);
    };
    std::vector<float> values = {0.f, -0.f, 1.f, -1.f, 2.f, 1e-30f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    for (int step = 0; step <= 2 * 255; ++step) {
        const float half = (static_cast<float>(step) * 0.5f) / 255.f;
        values.insert(values.end(), {half, std::nextafter(half, 0.f), std::nextafter(half, 2.f)});
    }
    for (int step = 0; step <= 100000; ++step) values.push_back(static_cast<float>(step) / 100000.f);
    for (const float value : values) {
        ASSERT_EQ(Picture::ToByte(value), expected(value)) << "channel " << value;
    }
    EXPECT_EQ(Picture::ToByte(std::numeric_limits<float>::quiet_NaN()), 0);
}

// A gradient over the whole picture, then the grain: the centre is the inner colour, the corners beyond the radius
// the outer one; the grain moves the colour channels of a pixel alike, by at most its amount, and leaves alpha.
TEST(PictureCanvas, TheGradientFillsEveryPixelAndTheGrainMovesColourAloneWithinItsAmount) {
    Picture picture(64, 48);
    PictureCanvas canvas(picture);
    canvas.RadialGradient({32.5f, 24.5f}, 20.f, Color{0.8f, 0.4f, 0.2f, 1.f}, Color{0.f, 0.f, 0.2f, 0.5f});
    const Color centre = picture.At(32, 24);
    EXPECT_NEAR(centre.r, 0.8f, 0.02f);
    EXPECT_NEAR(centre.g, 0.4f, 0.02f);
    EXPECT_EQ(picture.At(0, 0), Picture(1, 1, Color{0.f, 0.f, 0.2f, 0.5f}).At(0, 0));
    EXPECT_EQ(picture.At(63, 47), picture.At(0, 0));
    // Halfway out (ten pixels of twenty), halfway between.
    EXPECT_NEAR(picture.At(42, 24).r, 0.4f, 0.03f);
    const Picture before = picture;
    canvas.Grain(0.1f, 7);
    int moved = 0;
    for (std::size_t at = 0; at < picture.Pixels.size(); at += 4) {
        const int shift = int(picture.Pixels[at + 2]) - int(before.Pixels[at + 2]);
        ASSERT_LE(std::abs(shift), 26) << "at most a tenth of the range";
        // Red and green move as blue does, where neither was pushed past an end of the range.
        if (before.Pixels[at] > 30 && before.Pixels[at] < 225) {
            ASSERT_NEAR(int(picture.Pixels[at]) - int(before.Pixels[at]), shift, 1);
        }
        ASSERT_EQ(picture.Pixels[at + 3], before.Pixels[at + 3]) << "alpha is kept";
        if (shift != 0) ++moved;
    }
    EXPECT_GT(moved, int(picture.Pixels.size() / 4) * 8 / 10);
    Picture again = before;
    PictureCanvas(again).Grain(0.1f, 7);
    EXPECT_EQ(again.Pixels, picture.Pixels) << "the same seed, the same grain";
}

}  // namespace
}  // namespace hush::engine

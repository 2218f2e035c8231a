#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"

namespace hush::engine {
namespace {

class Walker final : public Component {
public:
    static void Register(ComponentType& type) {
        type.Observable<Walker>("point", [](const Walker& w) { return w.Point; });
        type.Observable<Walker>("direction", [](const Walker& w) { return w.Direction; });
        type.Observable<Walker>("name", [](const Walker& w) { return w.Name; });
    }
    glm::vec3 Point{0.f};
    glm::vec2 Direction{0.f};
    std::string Name;
};

// A point or direction reads as an array of its parts; a point that is none (an agent's destination off the mesh is
// infinite) as null rather than an array of nulls.
TEST(ComponentRegistry, ObservablesShowVectorsAsArraysAndAPointThatIsNoneAsNull) {
    ComponentRegistry registry;
    const ComponentType& type = registry.Register<Walker>("Walker");
    Walker walker;
    walker.Point = {1.5f, -2.f, 0.25f};
    walker.Direction = {0.6f, -0.8f};
    walker.Name = "Murkwell";
    nlohmann::json read = type.ReadAll(walker);
    EXPECT_EQ(read["point"], nlohmann::json::parse("[1.5, -2.0, 0.25]"));
    EXPECT_EQ(read["direction"], nlohmann::json::array({0.6f, -0.8f}));
    EXPECT_EQ(read["name"], "Murkwell");

    walker.Point.y = std::numeric_limits<float>::infinity();
    walker.Direction.x = std::numeric_limits<float>::quiet_NaN();
    read = type.ReadAll(walker);
    EXPECT_TRUE(read["point"].is_null());
    EXPECT_TRUE(read["direction"].is_null());
}

}  // namespace
}  // namespace hush::engine

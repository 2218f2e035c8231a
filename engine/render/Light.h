#pragma once

#include <array>
#include <string_view>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/render/RenderWorld.h"
#include "engine/FieldValue.h"

namespace hush::engine {

class ComponentType;

enum class LightType { Point, Spot };

// Light from its object's position: a point light shines all round, a spot light (a torch) along the object's +Z
// in a cone of SpotAngle degrees. Both fade to nothing at Range metres.
class Light final : public Component {
public:
    static void Register(ComponentType& type);

    LightType Type = LightType::Point;
    engine::Color Color = engine::Color::White();
    float Intensity = 1.f;
    float Range = 10.f;
    // The cone's full opening, in degrees; the beam softens over its outer half.
    float SpotAngle = 40.f;

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorldEntry<Light> _entry;
};

// Content names light types as strings: "Point", "Spot".
template <>
struct FieldTraits<LightType> {
    static constexpr std::array<std::string_view, 2> Names = {"Point", "Spot"};
    static std::string Kind() { return "light type"; }
    static LightType FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(LightType value) { return std::string(Names[static_cast<std::size_t>(value)]); }
    static double AsNumber(LightType) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

/*
 * Ties a light's content field names to its members, enters the light in the engine's rendering
 * while it is enabled, and reads its type from a string.
 */
#include "engine/render/Light.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/render/RenderWorld.h"

namespace hush::engine {

void Light::Register(ComponentType& type) {
    type.Field("Type", &Light::Type);
    type.Field("Color", &Light::Color);
    type.Field("Intensity", &Light::Intensity).Range(0, 100);
    type.Field("Range", &Light::Range).Range(0.01, 10000);
    type.Field("SpotAngle", &Light::SpotAngle).Range(1, 179);
}

void Light::OnEnable() { _entry.Join(GetEngine().Rendering(), *this); }

void Light::OnDisable() { _entry.Leave(); }

LightType FieldTraits<LightType>::FromJson(const nlohmann::json& value, const FieldContext& /*context*/) {
    if (value.is_string()) {
        // A name's place in Names is the enumerator's value: "Spot" at 1 becomes LightType::Spot,
        // so both lists must keep the same order.
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (Names[i] == value.get_ref<const std::string&>()) return static_cast<LightType>(i);
        }
    }
    ThrowFieldError("expects \"Point\" or \"Spot\", got " + DescribeJson(value));
}

}  // namespace hush::engine

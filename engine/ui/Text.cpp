/*
 * Binds a label's fields to content names and turns alignment names into enum values, rejecting
 * anything else with an error that lists the accepted names.
 */
#include "engine/ui/Text.h"

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void Text::Register(ComponentType& type) {
    type.Field("Text", &Text::_text);
    type.Field("Color", &Text::Color);
    type.Field("FontSize", &Text::FontSize).Range(1, 300);
    type.Field("Alignment", &Text::Alignment);
    type.Field("RaycastTarget", &Text::RaycastTarget);
    type.Observable<Text>("visible", [](const Text& text) { return text.IsVisible(); });
}

TextAlignment FieldTraits<TextAlignment>::FromJson(const nlohmann::json& value, const FieldContext& /*context*/) {
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        // The position found is cast straight to the enum, so Names must keep the enum's order:
        // "MiddleLeft" at index 3 becomes MiddleLeft.
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (Names[i] == name) return static_cast<TextAlignment>(i);
        }
    }
    // Values that aren't strings end up here too.
    std::string expected;
    for (const std::string_view name : Names) {
        if (!expected.empty()) expected += ", ";
        expected += "\"" + std::string(name) + "\"";
    }
    ThrowFieldError("expects one of " + expected + ", got " + DescribeJson(value));
}

}  // namespace hush::engine

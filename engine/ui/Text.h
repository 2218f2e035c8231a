#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/FieldValue.h"
#include "engine/Format.h"

namespace hush::engine {

class ComponentType;

// Where a text sits inside its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label drawn inside its object's RectTransform. Shown while its object is active in the hierarchy and the
// component is enabled; without a RectTransform it is neither drawn nor hit.
class Text final : public Component {
public:
    static void Register(ComponentType& type);

    engine::Color Color = engine::Color::White();
    // Pixels.
    int FontSize = 14;
    TextAlignment Alignment = TextAlignment::MiddleCenter;
    // Labels let presses through to what they sit on unless asked otherwise.
    bool RaycastTarget = false;

    [[nodiscard]] const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    // Composes the text in place (Format::Compose's patterns), in the label's own buffer: a label changed
    // every frame allocates nothing once the buffer has grown to its longest text.
    template <class... Args>
    void SetComposedText(std::string_view pattern, const Args&... args) {
        Format::ComposeInto(_text, pattern, args...);
    }

    [[nodiscard]] bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::string _text;
};

// Content names alignments as strings: "UpperLeft" ... "LowerRight".
template <>
struct FieldTraits<TextAlignment> {
    static constexpr std::array<std::string_view, 9> Names = {
        "UpperLeft",  "UpperCenter",  "UpperRight",  "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight",
    };
    static std::string Kind() { return "alignment"; }
    static TextAlignment FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(TextAlignment value) { return std::string(Names[static_cast<std::size_t>(value)]); }
    static double AsNumber(TextAlignment) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

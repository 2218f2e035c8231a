#pragma once

#include <string>

#include "engine/FieldValue.h"

namespace hush::engine {

// A picture as content names it (see PictureLibrary): one the game makes in code, or a file under the content
// folder; empty for none. A content load fails when the named picture cannot be made or read.
struct PictureRef {
    std::string Name;

    [[nodiscard]] bool Empty() const { return Name.empty(); }
    friend bool operator==(const PictureRef&, const PictureRef&) = default;
};

template <>
struct FieldTraits<PictureRef> {
    static std::string Kind() { return "picture"; }
    static PictureRef FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const PictureRef& value) { return value.Name; }
    static double AsNumber(const PictureRef&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

#pragma once

#include <string>

#include "engine/FieldValue.h"

namespace hush::engine {

// A mesh as content names it (see MeshLibrary): a procedural shape or a glTF file under the content folder. A
// content load fails when the named mesh cannot be made or read.
struct MeshRef {
    std::string Name = "Box";

    friend bool operator==(const MeshRef&, const MeshRef&) = default;
};

template <>
struct FieldTraits<MeshRef> {
    static std::string Kind() { return "mesh"; }
    static MeshRef FromJson(const nlohmann::json& value, const FieldContext& context);
    static nlohmann::json ToJson(const MeshRef& value) { return value.Name; }
    static double AsNumber(const MeshRef&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

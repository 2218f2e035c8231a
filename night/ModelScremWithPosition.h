/*
 * Pairs a scare with its spawn point and gives the field system a way to read and write that pair
 * as JSON. FromJson checks the shape first, then leaves each half to the traits of its own type,
 * putting the key in front of their errors, and last refuses a half that came out empty. ToJson
 * writes the same two keys, so its output has the shape FromJson expects.
 */
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/FieldValue.h"
#include "engine/Handle.h"
#include "night/ModelScream.h"
#include "night/Position.h"

namespace hush {

// A scare and the spawn point of its creature, authored inside lists and components:
// {"ModelScream": "<asset>", "Position": "<id of an object with a Position>"}.
struct ModelScremWithPosition {
    // The types are spelled with hush:: because each member takes its type's own name, which would
    // otherwise change meaning inside the struct.
    std::shared_ptr<hush::ModelScream> ModelScream;
    engine::Handle<hush::Position> Position;
};

}  // namespace hush

namespace hush::engine {

template <>
struct FieldTraits<hush::ModelScremWithPosition> {
    static std::string Kind() { return "scare"; }
    static hush::ModelScremWithPosition FromJson(const nlohmann::json& value, const FieldContext& context) {
        // Exactly these two keys: a third one, such as a stray note, makes the size 3 and is
        // refused, not ignored.
        if (!value.is_object() || value.size() != 2 || !value.contains("ModelScream") || !value.contains("Position"))
            ThrowFieldError("expects {\"ModelScream\": asset, \"Position\": object id}, got " + DescribeJson(value));
        hush::ModelScremWithPosition record;
        try {
            record.ModelScream = FieldTraits<std::shared_ptr<hush::ModelScream>>::FromJson(value["ModelScream"], context);
        } catch (const std::exception& error) {
            ThrowFieldError(std::string("'ModelScream' ") + error.what());
        }
        try {
            record.Position = FieldTraits<Handle<hush::Position>>::FromJson(value["Position"], context);
        } catch (const std::exception& error) {
            ThrowFieldError(std::string("'Position' ") + error.what());
        }
        if (!record.ModelScream) ThrowFieldError("'ModelScream' must name a scare");
        if (!record.Position) ThrowFieldError("'Position' must name a spawn point");
        return record;
    }
    static nlohmann::json ToJson(const hush::ModelScremWithPosition& value) {
        return {{"ModelScream", FieldTraits<std::shared_ptr<hush::ModelScream>>::ToJson(value.ModelScream)},
                {"Position", FieldTraits<Handle<hush::Position>>::ToJson(value.Position)}};
    }
    static double AsNumber(const hush::ModelScremWithPosition&) { return 0.0; }
    static constexpr bool IsNumber = false;
};

}  // namespace hush::engine

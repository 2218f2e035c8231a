#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/FieldValue.h"

// Reading the nested objects of assets (animation tracks, keys, events, states, transitions; synth voices) with
// messages in the loader's style; every fault throws FieldError.
namespace hush::engine::nested_json {

// `value` must be a JSON object whose keys are all among `keys`.
void ExpectObject(const nlohmann::json& value, std::initializer_list<std::string_view> keys);

// The value under `key` read as V, or FieldError "needs key 'KEY'" when it is missing.
template <class V>
V Read(const nlohmann::json& object, const char* key, const FieldContext& context);

// The value under `key` read as V, or `fallback` when the key is missing.
template <class V>
V ReadOr(const nlohmann::json& object, const char* key, const FieldContext& context, V fallback) {
    return object.contains(key) ? Read<V>(object, key, context) : std::move(fallback);
}

[[noreturn]] void ThrowAtKey(const char* key, const std::exception& error);

template <class V>
V Read(const nlohmann::json& object, const char* key, const FieldContext& context) {
    if (!object.contains(key)) ThrowFieldError(std::string("needs key '") + key + "'");
    try {
        return FieldTraits<V>::FromJson(object[key], context);
    } catch (const std::exception& error) {
        ThrowAtKey(key, error);
    }
}

}  // namespace hush::engine::nested_json

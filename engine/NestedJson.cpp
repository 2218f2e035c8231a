/*
 * Checks the shape of nested JSON objects and puts the key at fault in front of errors raised
 * while their values are read.
 */
#include "engine/NestedJson.h"

#include <string>

namespace hush::engine::nested_json {

void ExpectObject(const nlohmann::json& value, std::initializer_list<std::string_view> keys) {
    std::string expected;
    for (const std::string_view key : keys) {
        if (!expected.empty()) expected += ", ";
        expected += key;
    }
    if (!value.is_object()) ThrowFieldError("expects an object with keys " + expected + ", got " + DescribeJson(value));
    // Only extra keys fail here; a listed key that is absent passes, and Read or ReadOr deals with
    // it.
    for (const auto& [key, unused] : value.items()) {
        bool known = false;
        for (const std::string_view each : keys) known = known || each == key;
        if (!known) ThrowFieldError("has unknown key '" + key + "' (expected " + expected + ")");
    }
}

void ThrowAtKey(const char* key, const std::exception& error) {
    ThrowFieldError(std::string("key '") + key + "' " + error.what());
}

}  // namespace hush::engine::nested_json

#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hush::engine {

// How deeply any JSON value read from a file may nest (objects and arrays together). Everything that walks a
// document afterwards (the loaders, the error messages, the copies) may then recurse without a stack to fear.
inline constexpr std::size_t MaxJsonDepth = 512;

// A text that is not JSON the game accepts. Line and Column (from 1) point at the fault; Reason says what it is,
// without the position.
class JsonError : public std::runtime_error {
public:
    JsonError(std::size_t line, std::size_t column, std::string reason);

    [[nodiscard]] std::size_t Line() const { return _line; }
    [[nodiscard]] std::size_t Column() const { return _column; }
    [[nodiscard]] const std::string& Reason() const { return _reason; }

private:
    std::size_t _line;
    std::size_t _column;
    std::string _reason;
};

struct JsonReadOptions {
    // A number too large for a double ("1e400") reads as null instead of failing the whole text, so a reader that
    // checks each entry (the preferences) can drop that entry and keep the rest.
    bool OverflowingNumbersAsNull = false;
};

// Every JSON reader of the game goes through here, so each treats every fault alike: a syntax error, a number too
// large for a double, nesting deeper than MaxJsonDepth and a key given twice in one object all throw JsonError.
[[nodiscard]] nlohmann::json ParseJson(std::string_view text, JsonReadOptions options = {});

}  // namespace hush::engine

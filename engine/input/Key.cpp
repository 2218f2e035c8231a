/*
 * Translates between Key values and their names through one table indexed by the enumerator's
 * value, so its entries must keep the order of Key. Parsing searches that table first, then the
 * aliases, which are accepted as input but never returned as a name.
 */
#include "engine/input/Key.h"

#include <array>

namespace hush::engine {

namespace {

// clang-format off
constexpr std::array<std::string_view, KeyCount> Names = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Left", "Right", "Up", "Down", "Escape", "Space", "Return", "LeftControl", "RightControl",
};
// clang-format on

struct Alias {
    std::string_view Name;
    Key Target;
};

constexpr Alias Aliases[] = {
    {"LeftArrow", Key::LeftArrow},     {"RightArrow", Key::RightArrow}, {"UpArrow", Key::UpArrow},
    {"DownArrow", Key::DownArrow},     {"Enter", Key::Return},          {"Left Ctrl", Key::LeftControl},
    {"Right Ctrl", Key::RightControl},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Also keeps b[i] in range below, and stops "Left" from matching the start of "LeftArrow".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        // The position is the key: "7" is found at 26 letters + 7 = 33, the value of Key::Digit7.
        if (SameIgnoringCase(name, Names[i])) return static_cast<Key>(i);
    }
    for (const Alias& alias : Aliases) {
        if (SameIgnoringCase(name, alias.Name)) return alias.Target;
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // A value past the table gives "?", which KeyFromName does not accept back.
    return index < Names.size() ? Names[index] : std::string_view("?");
}

}  // namespace hush::engine

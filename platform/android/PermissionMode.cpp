/*
 * One table pairs each mode with its word, and parsing, naming and the usage text all scan it. A
 * row added there reaches all three, and the order of its rows is the order of the words in the
 * usage text.
 */
#include "platform/android/PermissionMode.h"

#include <utility>

namespace hush::platform {

namespace {

constexpr std::pair<std::string_view, PermissionMode> ModeWords[] = {
    {"granted", PermissionMode::Granted},
    {"denied", PermissionMode::Denied},
    {"prompt", PermissionMode::Prompt},
};

}  // namespace

std::optional<PermissionMode> ParsePermissionMode(std::string_view word) {
    for (const auto& [text, mode] : ModeWords) {
        if (text == word) return mode;
    }
    return std::nullopt;
}

std::string_view WordOf(PermissionMode mode) {
    for (const auto& [text, each] : ModeWords) {
        if (each == mode) return text;
    }
    // Reached only by a value without a row in ModeWords, such as an enumerator added without its
    // word.
    return {};
}

std::string PermissionModeWords() {
    std::string joined;
    for (const auto& [text, mode] : ModeWords) {
        if (!joined.empty()) joined += '|';
        joined += text;
    }
    return joined;
}

PermissionMode DefaultPermissionMode(bool headless) {
    return headless ? PermissionMode::Granted : PermissionMode::Prompt;
}

}  // namespace hush::platform

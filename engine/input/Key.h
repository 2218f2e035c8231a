#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace hush::engine {

// The keys the game and its scripts can read. Letters and digits are the main keyboard's, not the keypad's.
// clang-format off
enum class Key : unsigned char {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Escape, Space, Return,
    LeftControl, RightControl,
};
// clang-format on

inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::RightControl) + 1;

// Parses a key's name, ignoring case: a letter ("P"), a digit ("7"), "Left", "Right", "Up", "Down" (or
// "LeftArrow" ...), "Escape", "Space", "Return" (or "Enter"), "LeftControl", "RightControl" (or "Left Ctrl",
// "Right Ctrl"). These are the names SDL gives its keys, so a key event maps through SDL_GetKeyName. Anything
// else is not a key we read.
[[nodiscard]] std::optional<Key> KeyFromName(std::string_view name);

// The canonical name KeyFromName reads back: "P", "7", "Left", "Escape", "Space", "Return", "LeftControl".
[[nodiscard]] std::string_view KeyName(Key key);

}  // namespace hush::engine

/*
 * Pairs the monster's state values with printable names, which can be worked out at compile time.
 */
#pragma once

#include <string_view>

namespace hush {

// The monster's five states.
enum class StateAi { Idle = 0, Patrol = 1, Stalk = 2, Attack = 3, Search = 4 };

[[nodiscard]] constexpr std::string_view StateAiName(StateAi state) {
    switch (state) {
        case StateAi::Idle:
            return "Idle";
        case StateAi::Patrol:
            return "Patrol";
        case StateAi::Stalk:
            return "Stalk";
        case StateAi::Attack:
            return "Attack";
        case StateAi::Search:
            return "Search";
    }
    // Reached only by a value outside the enumerators, such as one cast from 7.
    return "?";
}

}  // namespace hush

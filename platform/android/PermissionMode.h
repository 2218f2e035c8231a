#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hush::platform {

// How the desktop answers runtime-permission requests (the command line's --permission).
//   granted: every permission reads as granted from the start; a request for one revoked on the app's settings
//            page is granted in the next frame.
//   denied:  no permission is granted at the start; every request is refused in the next frame.
//   prompt:  a request shows the system dialog and the player answers it; the answers are remembered in the data
//            directory, as a phone remembers them, so a later run starts with them.
// Only prompt remembers anything between runs: the other two set the phone's state for one run.
enum class PermissionMode { Granted, Denied, Prompt };

// "granted" | "denied" | "prompt"; anything else (wrong case included) gives none.
[[nodiscard]] std::optional<PermissionMode> ParsePermissionMode(std::string_view word);
[[nodiscard]] std::string_view WordOf(PermissionMode mode);
// "granted|denied|prompt", for usage texts.
[[nodiscard]] std::string PermissionModeWords();
// Prompt in a windowed run, where a player can answer the dialog; granted in a headless one.
[[nodiscard]] PermissionMode DefaultPermissionMode(bool headless);

}  // namespace hush::platform

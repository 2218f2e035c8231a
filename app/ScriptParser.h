#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Script.h"

namespace hush::app {

// Reads and checks a script file (docs/scripting.md); throws ScriptError naming the file, and for a fault in a
// step its index and "at".
[[nodiscard]] Script LoadScript(const std::filesystem::path& path);
// Checks an already parsed script document; `source` names it in messages. Throws ScriptError.
[[nodiscard]] Script ParseScript(const nlohmann::json& document, std::string source);

}  // namespace hush::app

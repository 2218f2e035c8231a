// The script reader: any bytes are a script, a ScriptError or a JSON fault, never a crash.
#include <cstddef>
#include <cstdint>

#include "app/ScriptParser.h"
#include "engine/JsonReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const hush::app::Script script =
            hush::app::ParseScript(hush::engine::ParseJson(hush::fuzz::AsText(data, size)), "fuzz.json");
        // What the parser accepted holds its documented shape.
        for (std::size_t i = 1; i < script.Steps.size(); ++i) {
            if (script.Steps[i].At < script.Steps[i - 1].At) __builtin_trap();
        }
    } catch (const hush::app::ScriptError&) {
    } catch (const hush::engine::JsonError&) {
    }
    return 0;
}

// The preferences reader: whatever stands in the file, loading never throws, and what it kept is saved and read
// back unchanged.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "engine/DebugLog.h"
#include "engine/FilePreferencesBackend.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool Same(const hush::engine::PreferenceValue& a, const hush::engine::PreferenceValue& b) {
    const float* floatA = std::get_if<float>(&a);
    const float* floatB = std::get_if<float>(&b);
    // A NaN keeps neither sign nor payload through the file; every other float keeps its bits.
    if (floatA && floatB)
        return std::isnan(*floatA) ? std::isnan(*floatB)
                                   : std::bit_cast<std::uint32_t>(*floatA) == std::bit_cast<std::uint32_t>(*floatB);
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hush::fuzz::FreshScratch() / "preferences.json";
    hush::fuzz::WriteFile(file, hush::fuzz::AsText(data, size));
    hush::engine::DebugLog log;
    hush::engine::FilePreferencesBackend backend(file, log);
    const hush::engine::LoadedPreferences loaded = backend.Load();
    if (!backend.Write(loaded.Values)) return 0;
    hush::engine::FilePreferencesBackend again(file, log);
    const hush::engine::LoadedPreferences reread = again.Load();
    if (reread.NeedsRewrite || reread.Values.size() != loaded.Values.size()) __builtin_trap();
    for (auto each = loaded.Values.begin(), other = reread.Values.begin(); each != loaded.Values.end();
         ++each, ++other) {
        if (each->first != other->first || !Same(each->second, other->second)) __builtin_trap();
    }
    return 0;
}

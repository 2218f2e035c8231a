#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace hush::engine {

// A preference keeps the type it was last set with; reading it as another type gives the caller's default.
using PreferenceValue = std::variant<int, float, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

struct LoadedPreferences {
    PreferenceMap Values;
    // The stored copy was damaged and set aside: Values is what could be kept, and storage no longer holds it,
    // so the store must write it again even when nothing else changes.
    bool NeedsRewrite = false;
};

// Where the preferences store keeps its values between runs. Backends report their own failures (log lines)
// and never throw.
class IPreferencesBackend {
public:
    virtual ~IPreferencesBackend() = default;

    // Called once, when the store is built. Storage that does not exist yet is an empty result, not a fault.
    [[nodiscard]] virtual LoadedPreferences Load() noexcept = 0;

    // Replaces everything stored with values. On false the previously stored copy is left whole.
    virtual bool Write(const PreferenceMap& values) noexcept = 0;
};

}  // namespace hush::engine

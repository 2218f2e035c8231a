#pragma once

#include <string>
#include <string_view>

#include "engine/IPreferencesBackend.h"

namespace hush::engine {

// Ints, floats and strings by key, kept in memory. Values reach the backend only when the owner calls Save(),
// or SaveIfChanged() on a clean shutdown. The backend must outlive the store.
class Preferences {
public:
    // Loads from the backend at once.
    explicit Preferences(IPreferencesBackend& backend);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A missing key, or one stored with another type, gives defaultValue.
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // Setting a key stored with another type replaces it, type included.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    [[nodiscard]] bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value now. False when the backend could not write; the changes then stay pending.
    bool Save();
    // For the shutdown path: writes only when something changed since the last successful write, or the load
    // recovered from a damaged copy. True when nothing needed writing or the write succeeded.
    bool SaveIfChanged();
    [[nodiscard]] bool HasUnsavedChanges() const { return _changed; }

private:
    void Set(std::string_view key, PreferenceValue value);

    IPreferencesBackend& _backend;
    PreferenceMap _values;
    bool _changed = false;
};

}  // namespace hush::engine

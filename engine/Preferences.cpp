/*
 * Keeps typed values in a map loaded once from the backend and tracks whether that map differs
 * from what was last stored. The setters all go through Set, which raises _changed only for a real
 * difference; a successful Save lowers it. SaveIfChanged relies on that flag to skip needless
 * writes.
 */
#include "engine/Preferences.h"

#include <bit>
#include <cstdint>

namespace hush::engine {

namespace {

// Floats compare by bits: -0 must replace 0, and setting the same NaN again is no change.
[[nodiscard]] bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    const float* floatA = std::get_if<float>(&a);
    const float* floatB = std::get_if<float>(&b);
    if (floatA != nullptr && floatB != nullptr) {
        return std::bit_cast<std::uint32_t>(*floatA) == std::bit_cast<std::uint32_t>(*floatB);
    }
    // Variants are equal only if they hold the same type, so int 1 and float 1 differ and the new
    // type replaces the old.
    return a == b;
}

template <typename T>
[[nodiscard]] const T* Find(const PreferenceMap& values, std::string_view key) {
    const auto found = values.find(key);
    // get_if gives null for another type, so the getters treat a mismatch like a missing key.
    return found == values.end() ? nullptr : std::get_if<T>(&found->second);
}

}  // namespace

Preferences::Preferences(IPreferencesBackend& backend) : _backend(backend) {
    LoadedPreferences loaded = _backend.Load();
    _values = std::move(loaded.Values);
    // A load that asks for a rewrite starts out as changed, so SaveIfChanged writes even if no
    // value is ever set.
    _changed = loaded.NeedsRewrite;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const int* value = Find<int>(_values, key);
    return value != nullptr ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(_values, key);
    return value != nullptr ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(_values, key);
    return value != nullptr ? *value : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }

void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }

void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool Preferences::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void Preferences::DeleteKey(std::string_view key) {
    const auto found = _values.find(key);
    // Deleting an absent key leaves _changed alone and so causes no write.
    if (found == _values.end()) return;
    _values.erase(found);
    _changed = true;
}

void Preferences::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    _changed = true;
}

bool Preferences::Save() {
    // On failure _changed keeps its value, so pending changes are tried again by the next
    // SaveIfChanged.
    if (!_backend.Write(_values)) return false;
    _changed = false;
    return true;
}

bool Preferences::SaveIfChanged() { return !_changed || Save(); }

void Preferences::Set(std::string_view key, PreferenceValue value) {
    const auto found = _values.find(key);
    if (found == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
    } else if (!SameValue(found->second, value)) {
        found->second = std::move(value);
    } else {
        return;
    }
    _changed = true;
}

}  // namespace hush::engine

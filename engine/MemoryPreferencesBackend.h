#pragma once

#include "engine/IPreferencesBackend.h"

namespace hush::engine {

// Storage for tests and headless runs: what Load hands out and what Write stored are plain fields.
class MemoryPreferencesBackend final : public IPreferencesBackend {
public:
    [[nodiscard]] LoadedPreferences Load() noexcept override { return {Stored, LoadNeedsRewrite}; }

    bool Write(const PreferenceMap& values) noexcept override {
        if (FailWrites) return false;
        Stored = values;
        ++WriteCount;
        return true;
    }

    // Seeds the next Load; after each successful Write, holds exactly what was written.
    PreferenceMap Stored;
    // Makes Load report a recovered, damaged copy.
    bool LoadNeedsRewrite = false;
    // While set, every Write fails and leaves Stored untouched.
    bool FailWrites = false;
    // Successful writes only.
    int WriteCount = 0;
};

}  // namespace hush::engine

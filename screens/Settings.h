#pragma once

#include <string>

#include "engine/Component.h"

namespace hush::engine {
class AudioMixerGroup;
class ComponentType;
class Engine;
}  // namespace hush::engine

namespace hush {

// The level mode's audio and cursor settings: music on or off and the effects volume through the mixer's
// parameters, a freeze of time while its panel is shown, and the cursor lock.
class Settings final : public engine::Component {
public:
    static constexpr const char* MasterVolumeParameter = "MasterVolume";
    static constexpr const char* EffectsVolumeParameter = "EffectsVolume";
    static void Register(engine::ComponentType& type);

    // A group of the audio mixer, by name; the operations address the mixer that owns it.
    std::string Mixer = "Master";

    void ToggleMusic(bool enabled);
    void ChangeVolume(float volume);
    // Hidden and locked, or shown and free.
    static void SetLockCursor(engine::Engine& engine, bool locked);
    void SetLockCursor(bool locked) { SetLockCursor(GetEngine(), locked); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetParameter(const char* name, float decibels);
};

}  // namespace hush

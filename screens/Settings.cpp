/*
 * Applies the settings panel's choices to the audio mixer, the clock and the cursor. Both audio
 * operations work out a level in decibels and pass it to SetParameter, which finds the mixer
 * through the group named in Mixer.
 */
#include "screens/Settings.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/audio/AudioMixer.h"

namespace hush {

void Settings::Register(engine::ComponentType& type) {
    type.Field("Mixer", &Settings::Mixer);
    type.Method("ToggleMusic", &Settings::ToggleMusic);
    type.Method("ChangeVolume", &Settings::ChangeVolume);
    type.Method<Settings, bool>("SetLockCursor", &Settings::SetLockCursor);
}

// While the panel shows, time stands still.
void Settings::OnEnable() { GetEngine().GetTime().SetTimeScale(0.f); }

// Sets the scale to 1 whatever it was before the panel showed; an earlier slow motion is not
// restored.
void Settings::OnDisable() { GetEngine().GetTime().SetTimeScale(1.f); }

void Settings::ToggleMusic(bool enabled) { SetParameter(MasterVolumeParameter, enabled ? 0.f : -80.f); }

void Settings::ChangeVolume(float volume) {
    // NaN counts as the bottom of the range.
    const float v = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    // Linear in decibels, from -80 at 0 to 0 at 1: a volume of 0.5 gives -40 and 0.75 gives -20.
    SetParameter(EffectsVolumeParameter, -80.f + 80.f * v);
}

void Settings::SetLockCursor(engine::Engine& engine, bool locked) {
    engine.GetCursor().SetVisible(!locked);
    engine.GetCursor().SetLocked(locked);
}

void Settings::SetParameter(const char* name, float decibels) {
    engine::AudioMixerGroup* group = GetEngine().Mixer().FindGroup(Mixer);
    // An unknown group is passed over silently, while a parameter the mixer refuses is logged
    // below.
    if (!group) return;
    if (!group->Mixer().SetFloat(name, decibels)) {
        GetEngine().Log().LogWarning(std::string("Settings: the mixer has no parameter '") + name + "'");
    }
}

}  // namespace hush

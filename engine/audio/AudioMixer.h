#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hush::engine {

class AudioMixer;

// The quietest level a fader has: at or below it a group is exactly silent.
inline constexpr float SilenceDecibels = -80.f;
// The loudest level a fader has.
inline constexpr float LoudestDecibels = 20.f;

// 10^(dB / 20); at or below −80 dB (and for NaN) exactly 0.
[[nodiscard]] float DecibelsToLinear(float decibels);
// 20·log10(max(linear, 0.0001)), so 0 and anything quieter read −80 dB; NaN reads −80 dB.
[[nodiscard]] float LinearToDecibels(float linear);

// A group of the mix ("Master", "Effects" ...): a fader in decibels, under a parent group whose gain it takes on.
class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
        : _mixer(mixer), _name(std::move(name)), _parent(parent) {}
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    [[nodiscard]] const std::string& Name() const { return _name; }
    // Null for the master group.
    [[nodiscard]] AudioMixerGroup* Parent() const { return _parent; }
    // The mixer that owns the group: what a reference to a group addresses its parameters through.
    [[nodiscard]] AudioMixer& Mixer() const { return _mixer; }
    // The group's own fader, −80 … +20 dB; 0 dB at the start.
    [[nodiscard]] float VolumeDecibels() const { return _volumeDecibels; }
    // The linear gain a sound routed to this group gets: its fader times every parent's.
    [[nodiscard]] float Gain() const;

private:
    friend class AudioMixer;

    AudioMixer& _mixer;
    std::string _name;
    AudioMixerGroup* _parent;
    float _volumeDecibels = 0.f;
};

// The mix as a model: groups under "Master" and named parameters that expose a group's fader in decibels, as the
// game's audio settings drive them ("MasterVolume", "EffectsVolume"). The sound output reads the groups' gains.
// Which groups and parameters exist is the game's set-up; the mixer starts with the master group only.
class AudioMixer {
public:
    static constexpr std::string_view MasterGroupName = "Master";

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    [[nodiscard]] AudioMixerGroup& Master() const { return *_groups.front(); }
    // Adds a group under `parent`. Throws std::invalid_argument for an empty or taken name or an unknown parent.
    AudioMixerGroup& AddGroup(std::string name, std::string_view parent = MasterGroupName);
    // Null when there is no such group.
    [[nodiscard]] AudioMixerGroup* FindGroup(std::string_view name) const;

    // Exposes the fader of `group` as the parameter `name`. Throws std::invalid_argument for an empty or taken
    // name or an unknown group.
    void ExposeVolume(std::string name, std::string_view group);

    // Sets a parameter, in decibels, held to −80 … +20 (so −100 reads back −80). False, and nothing changes,
    // for an unknown name or a NaN.
    bool SetFloat(std::string_view name, float decibels);
    // The parameter's value in decibels; false, with `decibels` untouched, for an unknown name.
    bool GetFloat(std::string_view name, float& decibels) const;

private:
    struct Parameter {
        std::string Name;
        AudioMixerGroup* Group;
    };

    [[nodiscard]] const Parameter* FindParameter(std::string_view name) const;

    // Owned one by one so that references to groups stay valid as groups are added.
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::vector<Parameter> _parameters;
};

}  // namespace hush::engine

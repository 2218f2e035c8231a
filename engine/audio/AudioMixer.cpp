/*
 * Keeps a tree of volume groups and the named parameters that move their faders. Faders are stored
 * in decibels and turned into linear gain when asked for, so a change to a parent shows in the
 * next Gain() of its children.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hush::engine {

float DecibelsToLinear(float decibels) {
    // NaN needs its own test, as it would fail the comparison. Above the limit, -20 dB gives 0.1
    // and 0 dB gives 1.
    if (std::isnan(decibels) || decibels <= SilenceDecibels) return 0.f;
    return std::pow(10.f, decibels / 20.f);
}

float LinearToDecibels(float linear) {
    // std::max would hand a NaN first argument straight on to log10.
    if (std::isnan(linear)) return SilenceDecibels;
    return 20.f * std::log10(std::max(linear, 0.0001f));
}

float AudioMixerGroup::Gain() const {
    float gain = 1.f;
    for (const AudioMixerGroup* group = this; group; group = group->_parent) {
        gain *= DecibelsToLinear(group->_volumeDecibels);
    }
    return gain;
}

AudioMixer::AudioMixer() {
    // The master must be the first entry, since Master() returns the front.
    _groups.push_back(std::make_unique<AudioMixerGroup>(*this, std::string(MasterGroupName), nullptr));
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, std::string_view parent) {
    if (name.empty()) throw std::invalid_argument("AudioMixer: a group needs a name");
    if (FindGroup(name)) throw std::invalid_argument("AudioMixer: there is already a group '" + name + "'");
    // The parent must already exist, so the parent chain cannot form a loop and ends at the
    // master.
    AudioMixerGroup* parentGroup = FindGroup(parent);
    if (!parentGroup) {
        throw std::invalid_argument("AudioMixer: group '" + name + "' has no parent group '" + std::string(parent) +
                                    "'");
    }
    _groups.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), parentGroup));
    return *_groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& group : _groups) {
        if (group->Name() == name) return group.get();
    }
    return nullptr;
}

void AudioMixer::ExposeVolume(std::string name, std::string_view group) {
    if (name.empty()) throw std::invalid_argument("AudioMixer: a parameter needs a name");
    if (FindParameter(name)) throw std::invalid_argument("AudioMixer: there is already a parameter '" + name + "'");
    AudioMixerGroup* target = FindGroup(group);
    if (!target) {
        throw std::invalid_argument("AudioMixer: parameter '" + name + "' names no group '" + std::string(group) + "'");
    }
    // The plain pointer stays valid because each group has its own allocation and the mixer never
    // removes one.
    _parameters.push_back({std::move(name), target});
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
    for (const Parameter& parameter : _parameters) {
        if (parameter.Name == name) return &parameter;
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const Parameter* parameter = FindParameter(name);
    // NaN is refused here because std::clamp would let it through to the fader.
    if (!parameter || std::isnan(decibels)) return false;
    parameter->Group->_volumeDecibels = std::clamp(decibels, SilenceDecibels, LoudestDecibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    const Parameter* parameter = FindParameter(name);
    if (!parameter) return false;
    decibels = parameter->Group->_volumeDecibels;
    return true;
}

}  // namespace hush::engine

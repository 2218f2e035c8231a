/*
 * Adds the listener to the engine's audio system when it is enabled and removes it when it is
 * disabled or destroyed.
 */
#include "engine/audio/AudioListener.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"

namespace hush::engine {

AudioListener::~AudioListener() {
    if (_system) _system->RemoveListener(*this);
}

void AudioListener::OnEnable() {
    _system = &GetEngine().Audio();
    _system->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (_system) _system->RemoveListener(*this);
}

}  // namespace hush::engine

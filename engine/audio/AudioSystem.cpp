#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

namespace hush::engine {

void AudioSystem::Update(float seconds) {
    _updating = true;
    const std::size_t count = _sources.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (AudioSource* source = _sources[i]) source->Advance(seconds);
    }
    _updating = false;
    if (_vacant > 0) {
        std::erase(_sources, nullptr);
        _vacant = 0;
    }
}

void AudioSystem::Add(AudioSource& source) { _sources.push_back(&source); }

void AudioSystem::Remove(AudioSource& source) {
    const auto found = std::find(_sources.begin(), _sources.end(), &source);
    if (found == _sources.end()) return;
    if (_updating) {
        *found = nullptr;
        ++_vacant;
    } else {
        _sources.erase(found);
    }
}

}  // namespace hush::engine

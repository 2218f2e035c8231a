#include "engine/audio/AudioSystem.h"

namespace hush::engine {

void AudioSystem::Update(float /*seconds*/) {}

}  // namespace hush::engine

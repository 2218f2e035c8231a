#include "engine/audio/AudioComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace hush::engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.RegisterAsset<AudioClip>("AudioClip");
    // An object may play several sounds at once, one source each.
    registry.Register<AudioSource>("AudioSource").AllowMultiple();
}

}  // namespace hush::engine

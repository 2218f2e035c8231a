#include "engine/audio/AudioComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/SynthClip.h"

namespace hush::engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.RegisterAsset<AudioClip>("AudioClip");
    registry.RegisterAsset<SynthClip>("SynthClip");
    // An object may play several sounds at once, one source each.
    registry.Register<AudioSource>("AudioSource").AllowMultiple();
    registry.Register<AudioListener>("AudioListener");
}

}  // namespace hush::engine

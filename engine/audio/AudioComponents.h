#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers the audio types with content: the "AudioSource" component and the "AudioClip" data asset.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace hush::engine

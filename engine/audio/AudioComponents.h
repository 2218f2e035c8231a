#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers the audio types with content: the "AudioSource" and "AudioListener" components and the clip assets.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace hush::engine

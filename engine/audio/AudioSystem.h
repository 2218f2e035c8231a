#pragma once

namespace hush::engine {

// Advances every playing audio source in game time once per frame; the output is null for now.
class AudioSystem {
public:
    void Update(float seconds);
};

}  // namespace hush::engine

#pragma once

#include <cstddef>
#include <vector>

namespace hush::engine {

class AudioSource;

// Advances every playing audio source in game time once per frame, after the tweens and before the late hooks.
// The output is null for now: nothing is mixed, only the playback positions move. Sources join when they start
// playing and leave when they stop, so silence costs nothing here.
class AudioSystem {
public:
    AudioSystem() = default;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // `seconds` is the frame's scaled delta. A source started during the walk advances from the next frame.
    void Update(float seconds);

    [[nodiscard]] std::size_t PlayingCount() const { return _sources.size() - _vacant; }

private:
    friend class AudioSource;

    void Add(AudioSource& source);
    void Remove(AudioSource& source);

    // Slots of sources that stopped during a walk are cleared and compacted after it.
    std::vector<AudioSource*> _sources;
    std::size_t _vacant = 0;
    bool _updating = false;
};

}  // namespace hush::engine

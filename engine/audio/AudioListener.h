#pragma once

#include "engine/Component.h"

namespace hush::engine {

class AudioSystem;

// Where the player's ears are: 3D sources are heard from this object's position, turned as it is (the camera
// carries it). While several are enabled, the one enabled last listens; with none, the ears stay at the origin
// facing +Z.
class AudioListener final : public Component {
public:
    AudioListener() = default;
    ~AudioListener() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* _system = nullptr;
};

}  // namespace hush::engine

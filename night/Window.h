#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Tween.h"

namespace hush::engine {
class ComponentType;
class Image;
}  // namespace hush::engine

namespace hush {

// The base of everything the window factory makes.
class Window : public engine::Component {};

// A scream picture over the view, T = `_timeToReclaim` seconds: it fades in over T/2, stays until T, fades out
// over T/2 and removes itself. Its object must carry the Image whose colour it fades (white: the picture as it is).
class WindowScream final : public Window {
public:
    static void Register(engine::ComponentType& type);

    void Awake() override;
    void FixedUpdate() override;
    // Starts the fade-out that ends with the window's removal; once only.
    void ReclaimEntity();

private:
    float _timeToReclaim = 0.5f;
    engine::Handle<engine::Image> _image;
    float _fixedTime = 0.f;
    bool _reclaiming = false;
};

}  // namespace hush

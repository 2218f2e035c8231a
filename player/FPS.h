#pragma once

#include <limits>
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The frame-rate overlay: the smoothed frame time and frame rate in the top-left corner, light grey on a dark
// backing, at 2 % of the screen's height.
class FPS final : public engine::Component {
public:
    static constexpr int TargetFrameRate = 60;
    static constexpr engine::Color TextColor{0.9f, 0.9f, 0.85f, 1.f};
    static constexpr engine::Color BackingColor{0.f, 0.f, 0.f, 0.6f};

    static void Register(engine::ComponentType& type);

    // The frame rate this overlay asked the engine for when it was created (a window paces its frames to it).
    [[nodiscard]] int RequestedFrameRate() const { return _requestedFrameRate; }

    void Awake() override;
    void Update() override;
    void OnGUI() override;

    // Seconds: the frame's real duration, smoothed by a tenth of the difference per frame.
    float deltaTime = 0.f;

private:
    int _requestedFrameRate = 0;
    // The label's text and the figures it shows (none yet: NaN), kept from frame to frame.
    std::string _text;
    float _shownMsec = std::numeric_limits<float>::quiet_NaN();
    float _shownFps = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace hush

#pragma once

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "engine/input/Input.h"
#include "platform/ads/IAdsSdk.h"
#include "platform/android/PlatformOverlay.h"

namespace hush::engine {
class Engine;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush::platform {

// Above the game's UI, below the phone's own screens (a system dialog may still come up over an ad).
inline constexpr int AdOverlaySortOrder = SystemPageSortOrder - 100;

// The full-screen ad of the house-ads SDK as the player sees it: a PlatformOverlay "AdOverlay" with the title
// "AdTitle" ("Advertisement", or "Rewarded video"), the countdown "AdCountdown" ("Ends in 3 s", whole seconds
// rounded up) and the button "AdCloseButton" ("Close"), which ends the ad early. While it shows it holds the
// engine's input (Input::Capture), so nothing of the game reads a touch, a key or the stick, and its backdrop
// takes every press.
class AdOverlay {
public:
    // `onClose` runs when the player presses the close button (at most once per showing).
    AdOverlay(engine::Engine& engine, std::function<void()> onClose);

    void Show(AdFormat format, double secondsLeft);
    void SetSecondsLeft(double secondsLeft);
    void Hide();
    [[nodiscard]] bool IsShown() const { return _overlay.IsShown(); }

    [[nodiscard]] static std::string CountdownText(double secondsLeft);

private:
    void Build(PlatformOverlay& overlay, engine::SceneObject& root);
    void OnCloseButton();

    engine::Engine& _engine;
    std::function<void()> _onClose;
    AdFormat _format = AdFormat::Interstitial;
    double _secondsLeft = 0.0;
    bool _closePressed = false;
    engine::InputCapture _capture;
    engine::Handle<engine::Text> _countdown;
    PlatformOverlay _overlay;
};

}  // namespace hush::platform

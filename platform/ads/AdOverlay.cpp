/*
 * Puts a full-screen ad over the game and reports a press of its close button. Show stores the
 * format and time that Build later reads, SetSecondsLeft keeps the stored time and the label on
 * screen in step, and Hide takes the overlay down and gives the input back. The button hides
 * nothing itself: the owner decides when to call Hide.
 */
#include "platform/ads/AdOverlay.h"

#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/ui/Text.h"

namespace hush::platform {

AdOverlay::AdOverlay(engine::Engine& engine, std::function<void()> onClose)
    : _engine(engine),
      _onClose(std::move(onClose)),
      _overlay(engine, "AdOverlay", AdOverlaySortOrder, engine::Color{0.02f, 0.02f, 0.03f, 1.f},
               [this](PlatformOverlay& overlay, engine::SceneObject& root) { Build(overlay, root); }) {}

std::string AdOverlay::CountdownText(double secondsLeft) {
    // Rounding up keeps 0 for the very end: 2.1 reads as 3 and 0.2 as 1. Negative times and NaN
    // fail the comparison and give 0.
    const int whole = secondsLeft > 0.0 ? static_cast<int>(std::ceil(secondsLeft)) : 0;
    return engine::Format::Compose("Ends in {0} s", whole);
}

void AdOverlay::Show(AdFormat format, double secondsLeft) {
    _format = format;
    _secondsLeft = secondsLeft;
    _closePressed = false;
    _capture = _engine.GetInput().Capture();
    _overlay.Show();
}

void AdOverlay::SetSecondsLeft(double secondsLeft) {
    _secondsLeft = secondsLeft;
    // Without a live label only the stored time changes, and the next Build starts from it.
    if (engine::Text* countdown = _countdown.Get()) countdown->SetText(CountdownText(secondsLeft));
}

void AdOverlay::Hide() {
    _overlay.Hide();
    _countdown = {};
    _capture.Reset();
}

// Built again in every scene that loads while the ad shows (a restart behind an interstitial), with the time left.
void AdOverlay::Build(PlatformOverlay& overlay, engine::SceneObject& root) {
    const engine::Color white = engine::Color::White();
    overlay
        .AddLabel(root, "AdTitle", _format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement", {800.f, 80.f},
                  {0.f, 120.f}, 48)
        .Color = white;
    engine::Text& countdown =
        overlay.AddLabel(root, "AdCountdown", CountdownText(_secondsLeft), {600.f, 50.f}, {0.f, 20.f}, 28);
    countdown.Color = white;
    _countdown = engine::MakeHandle(&countdown);
    overlay.AddButton(root, "AdCloseButton", "Close", {180.f, 64.f}, {520.f, 300.f}, [this] { OnCloseButton(); });
}

void AdOverlay::OnCloseButton() {
    // Only Show clears this flag, so further presses in the same showing are dropped.
    if (_closePressed) return;
    _closePressed = true;
    if (_onClose) _onClose();
}

}  // namespace hush::platform

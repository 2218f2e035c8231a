#include "player/FPS.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Gui.h"

namespace hush {

void FPS::Register(engine::ComponentType& type) {
    type.Observable<FPS>("deltaTime", [](const FPS& fps) { return fps.deltaTime; });
    type.Observable<FPS>("RequestedFrameRate", [](const FPS& fps) { return fps._requestedFrameRate; });
}

void FPS::Awake() {
    _requestedFrameRate = TargetFrameRate;
    GetEngine().SetTargetFrameRate(TargetFrameRate);
}

void FPS::Update() { deltaTime += (GetEngine().GetTime().UnscaledDeltaTime() - deltaTime) * 0.1f; }

void FPS::OnGUI() {
    const engine::Screen& screen = GetEngine().GetScreen();
    const int w = screen.Width();
    const int h = screen.Height();
    const int size = h * 2 / 100;
    // Light text on a dark backing of its own, a quarter of the text's size in from the corner: legible over the
    // night and the fog alike, and clear of the HUD, which keeps 20 px from the screen's edges.
    const float inset = static_cast<float>(size / 4);
    const engine::GuiRect rect{inset, inset, static_cast<float>(w) - 2.f * inset, static_cast<float>(size)};
    const engine::GuiStyle style{engine::TextAlignment::UpperLeft, size, TextColor, BackingColor};
    const float msec = deltaTime * 1000.f;
    const float fps = 1.f / deltaTime;
    // Formatted again only when the figures move: a steady frame rate draws the text it already has.
    if (!(msec == _shownMsec && fps == _shownFps)) {
        engine::Format::ComposeInto(_text, "{0:0.0} ms ({1:0.} fps)", msec, fps);
        _shownMsec = msec;
        _shownFps = fps;
    }
    GetEngine().GetGui().Label(rect, _text, style);
}

}  // namespace hush

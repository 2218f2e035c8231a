#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace hush::engine {
class Engine;
class Window;
}  // namespace hush::engine

namespace hush::app {

// A run in the game's window: the window opens before the engine (whose screen takes its size); the OpenGL renderer
// draws every frame into it; before every frame the window's events go into the engine's input and the cursor
// request is applied; frames are paced by the display (and the FPS overlay's target frame rate), or advance by a
// fixed time with --fixed-frames. Each frame is shown only once the script has had its turn after it, so a
// screenshot step writes the frame that is about to be shown.
class WindowRun {
public:
    // Null, with `error` saying why, when the window or its OpenGL 3.3 context cannot be made.
    [[nodiscard]] static std::unique_ptr<WindowRun> Open(const AppOptions& options, std::string& error);
    ~WindowRun();

    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;

    // Puts the OpenGL renderer in the engine and tells its input whether it is a touch screen. False, with `error`,
    // when the renderer cannot start.
    [[nodiscard]] bool Attach(engine::Engine& engine, std::string& error);

    // Hands the window's events to the engine; false once the player has closed the window.
    [[nodiscard]] bool NextFrame(engine::Engine& engine);
    // A frame in the window (engine::Window::RunFrame: the update, this one's 3D picture and UI lists, the last frame
    // shown, this one's UI drawn).
    void RunFrame(engine::Engine& engine, float frameTime);
    // The frame time to run the next frame with: the clock's since the last one (after waiting out the target frame
    // rate), or the fixed one.
    [[nodiscard]] float FrameTime(const engine::Engine& engine);

    // Writes the frame about to be shown as a PNG (making its folder); throws saying why it cannot (no frame drawn
    // yet, a file that cannot be written).
    void Screenshot(engine::Engine& engine, const std::filesystem::path& file) const;
    // With --screenshot-every: writes the screenshot that fell due by the run's time, if one did. False, with the
    // reason logged as an error, when it cannot be written.
    [[nodiscard]] bool TakeDueScreenshots(engine::Engine& engine);

private:
    WindowRun(const AppOptions& options, std::unique_ptr<engine::Window> window);

    const AppOptions& _options;
    std::unique_ptr<engine::Window> _window;
    // Frames begun; each is drawn by the engine's frame that follows NextFrame.
    long long _frames = 0;
    bool _shownOnce = false;
    std::chrono::steady_clock::time_point _lastFrame;
    int _screenshots = 0;
};

}  // namespace hush::app

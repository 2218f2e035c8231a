#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace hush::engine {

class Cursor;
class Engine;
class Input;
class Microphone;
class Screen;

struct WindowOptions {
    std::string Title = "Hush";
    // The window's size in screen units; on a high-density display its picture has more pixels than that.
    int Width = 1280;
    int Height = 720;
    bool Fullscreen = false;
    // Swap with the display's refresh (paces the frames); off for runs that must not wait for it.
    bool Vsync = true;
    // The mouse acts as a finger: no relative mode, its button is the touch of finger 0 wherever it is.
    bool Touch = false;
};

// The game's window: an SDL window with an OpenGL 3.3 core context, resizable, high-density aware, F11 toggling
// fullscreen. Its events go into the engine's input layer:
// - keys as keys (a held key's repeats are dropped);
// - the mouse as finger 0 while its button is down, and as a hover otherwise; while the cursor is locked the mouse
//   has no position, and its motion is the input's MouseDelta (its buttons press nothing then);
// - a touch screen's fingers as touches of fingers 1 and up;
// - a new size into the Screen, in pixels of the picture.
// Every position is flipped to the bottom-left origin and scaled to the picture's pixels. The window is the only
// engine part that includes SDL's video API; game code never sees it.
class Window {
public:
    // Opens the window and makes its context current. Null, with `error` saying why, when there is no display or
    // no OpenGL 3.3 core context to be had.
    [[nodiscard]] static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The picture's size in pixels (larger than the window's on a high-density display).
    [[nodiscard]] glm::ivec2 DrawableSize() const;
    // Whether the device has a touch screen (or the window was told to act as one).
    [[nodiscard]] bool IsTouchScreen() const;
    // The OpenGL renderer's name, for the log ("llvmpipe (LLVM 15.0.6, 256 bits)").
    [[nodiscard]] std::string RendererName() const;

    // Hands every pending event to `input` and `screen`, and SDL's report of a recording device added or removed to
    // `microphone` (OnDevicesChanged) in the same pass, so an unplugged microphone is known before the frame runs;
    // false once the player has closed the window.
    [[nodiscard]] bool PumpEvents(Input& input, Screen& screen, Microphone* microphone = nullptr);
    // Shows or hides and locks or frees the system cursor as `cursor` asks (relative mode while locked); a press of
    // the mouse that is going on when the cursor locks ends there, in `input`.
    void ApplyCursor(const Cursor& cursor, Input& input);
    void ToggleFullscreen();
    // Shows the frame just drawn; with vsync this waits for the display.
    void Present();
    // A frame of `engine` in the window: its update, then this one's 3D picture drawn and its UI made ready, the
    // frame drawn last shown (Present), then this one's UI drawn. The driver draws the last frame while this one
    // updates and sets its picture up (a software rasteriser's threads, a GPU) instead of either waiting for the
    // picture to be shown first; a frame is shown one update later. True when it showed one.
    bool RunFrame(Engine& engine, float frameTime);
    // Whether a frame has been drawn (and waits to be shown by the next RunFrame).
    [[nodiscard]] bool HasDrawnFrame() const;

private:
    struct State;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace hush::engine

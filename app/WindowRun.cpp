#include "app/WindowRun.h"

#include <malloc.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "engine/Cursor.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/IRenderer.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Picture.h"
#include "engine/render/PictureFile.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/Window.h"

namespace hush::app {

std::unique_ptr<WindowRun> WindowRun::Open(const AppOptions& options, std::string& error) {
    // A frame allocates and frees a little (the UI's draw lists, the driver's command buffers); glibc giving that
    // back to the system every frame costs a software rasteriser several times its frame (measured: 3x on llvmpipe).
    // Freed memory is kept up to 16 MiB instead; what the start's loading freed is given back once, before the
    // first frame.
    ::mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    engine::WindowOptions windowOptions;
    windowOptions.Width = options.ScreenWidth;
    windowOptions.Height = options.ScreenHeight;
    // Fixed frames must not wait for the display.
    windowOptions.Vsync = !options.FixedFrames;
    windowOptions.Touch = options.Touch;
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, error);
    if (!window) return nullptr;
    return std::unique_ptr<WindowRun>(new WindowRun(options, std::move(window)));
}

WindowRun::WindowRun(const AppOptions& options, std::unique_ptr<engine::Window> window)
    : _options(options), _window(std::move(window)), _lastFrame(std::chrono::steady_clock::now()) {}

WindowRun::~WindowRun() = default;

int WindowRun::Width() const { return _window->DrawableSize().x; }

int WindowRun::Height() const { return _window->DrawableSize().y; }

bool WindowRun::Attach(engine::Engine& engine, std::string& error) {
    try {
        engine.SetRenderer(std::make_unique<engine::GlRenderer>(engine));
    } catch (const std::exception& renderer) {
        error = renderer.what();
        return false;
    }
    engine.GetScreen().SetSize(Width(), Height());
    engine.GetInput().SetPlayDevice(_window->IsTouchScreen() ? engine::PlayDevice::TouchScreen
                                                             : engine::PlayDevice::MouseAndKeyboard);
    engine.Log().Log("Window: " + std::to_string(Width()) + " x " + std::to_string(Height()) + " pixels, OpenGL on " +
                     _window->RendererName() + (_window->IsTouchScreen() ? ", played by touch" : ""));
    return true;
}

bool WindowRun::NextFrame(engine::Engine& engine) {
    _window->ApplyCursor(engine.GetCursor(), engine.GetInput());
    const bool open = _window->PumpEvents(engine.GetInput(), engine.GetScreen(), &engine.GetMicrophone());
    if (_frames == 0) {
        ::malloc_trim(0);
        // The first frame's time starts now, not when the window opened before the content loaded.
        _lastFrame = std::chrono::steady_clock::now();
    }
    ++_frames;
    return open;
}

void WindowRun::RunFrame(engine::Engine& engine, float frameTime) {
    if (_window->RunFrame(engine, frameTime) && !_shownOnce) {
        _shownOnce = true;
        engine.Log().Log("Window: the first frame is shown");
    }
}

float WindowRun::FrameTime(const engine::Engine& engine) {
    if (_options.FixedFrames) return _options.FrameDeltaTime;
    const int target = engine.TargetFrameRate();
    if (target > 0) std::this_thread::sleep_until(_lastFrame + std::chrono::duration<double>(1.0 / target));
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - _lastFrame).count();
    _lastFrame = now;
    return seconds;
}

void WindowRun::Screenshot(engine::Engine& engine, const std::filesystem::path& file) const {
    if (!_window->HasDrawnFrame()) throw std::runtime_error("no frame has been drawn yet");
    engine::Picture picture;
    if (!engine.Renderer().Capture(picture)) throw std::runtime_error("this run draws no picture (it has no window)");
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    try {
        engine::WritePng(file, picture);
    } catch (const engine::PictureError& failed) {
        throw std::runtime_error(failed.what());
    }
}

bool WindowRun::TakeDueScreenshots(engine::Engine& engine) {
    if (_options.ScreenshotSeconds <= 0.0 || !_window->HasDrawnFrame()) return true;
    const double now = engine.GetTime().UnscaledTimeSinceStart();
    // One per period reached; a slow frame that jumps several periods writes one, not a burst of copies.
    if (now + 1e-6 < _options.ScreenshotSeconds * (_screenshots + 1)) return true;
    _screenshots = static_cast<int>(now / _options.ScreenshotSeconds + 1e-6);
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", _screenshots);
    try {
        Screenshot(engine, _options.ScreenshotFolder / name);
    } catch (const std::exception& error) {
        engine.Log().LogError(std::string("--screenshot-every: ") + (_options.ScreenshotFolder / name).string() + ": " +
                              error.what());
        return false;
    }
    return true;
}

}  // namespace hush::app

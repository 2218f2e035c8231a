#include "engine/window/Window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <array>
#include <string_view>
#include <cstdlib>
#include <map>

#include "engine/Cursor.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/microphone/Microphone.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

// Sanitizer builds only. The desktop's libraries keep a few allocations for the life of the process (D-Bus, which SDL
// opens for the screen saver; Mesa's software rasteriser and the LLVM behind it), and Mesa unloads the driver before
// the leak check runs, which leaves those allocations without a name to be recognised by. The driver and LLVM are kept
// loaded, and what these libraries keep is not ours to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libGLX_mesa.so\n"
           "leak:libX11.so\n";
}

namespace {

void KeepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos || name.find("libLLVM") != std::string_view::npos) {
                // Already loaded: this only marks it never to be unloaded.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace
#endif

namespace hush::engine {

namespace {

// Finger ids of a touch screen start above the mouse's.
constexpr int FirstTouchFinger = 1;

}  // namespace

struct Window::State {
    SDL_Window* Handle = nullptr;
    SDL_GLContext Context = nullptr;
    // A frame was drawn by RunFrame, to be shown by the next one.
    bool Drawn = false;
    bool Touch = false;
    bool Fullscreen = false;
    bool RelativeMode = false;
    bool CursorShown = true;
    bool MouseDown = false;
    // The keys this window has reported down, so that losing the focus can let go of them.
    std::array<bool, KeyCount> Held{};
    std::map<SDL_FingerID, int> Fingers;

    ~State() {
        if (Context) SDL_GL_DeleteContext(Context);
        if (Handle) SDL_DestroyWindow(Handle);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window coordinates (top-left origin, screen units) to picture pixels from the bottom-left.
    [[nodiscard]] glm::vec2 ToScreen(float x, float y) const {
        int windowWidth = 1, windowHeight = 1, pixelWidth = 1, pixelHeight = 1;
        SDL_GetWindowSize(Handle, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(Handle, &pixelWidth, &pixelHeight);
        const float sx = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
        const float sy = static_cast<float>(pixelHeight) / static_cast<float>(windowHeight > 0 ? windowHeight : 1);
        return {x * sx, static_cast<float>(pixelHeight) - y * sy};
    }

    [[nodiscard]] int FingerFor(SDL_FingerID id, bool begin) {
        if (const auto found = Fingers.find(id); found != Fingers.end()) return found->second;
        if (!begin) return -1;
        for (int finger = FirstTouchFinger; finger < Input::MaxTouches + FirstTouchFinger; ++finger) {
            bool taken = false;
            for (const auto& [sdl, ours] : Fingers) taken = taken || ours == finger;
            if (!taken) {
                Fingers.emplace(id, finger);
                return finger;
            }
        }
        return -1;
    }

    void Key(Input& input, const SDL_KeyboardEvent& event) {
        if (event.repeat) return;
        if (event.keysym.sym == SDLK_F11) {
            if (event.type == SDL_KEYDOWN) ToggleFullscreen();
            return;
        }
        const std::optional<engine::Key> key = KeyFromName(SDL_GetKeyName(event.keysym.sym));
        if (!key) return;
        const bool down = event.type == SDL_KEYDOWN;
        Held[static_cast<std::size_t>(*key)] = down;
        if (down) {
            input.QueueKeyDown(*key);
        } else {
            input.QueueKeyUp(*key);
        }
    }

    // Alt-tabbing away with a key held must not walk the player on for ever: what the window no longer sees is let go.
    void LetGo(Input& input) {
        for (std::size_t i = 0; i < Held.size(); ++i) {
            if (Held[i]) input.QueueKeyUp(static_cast<engine::Key>(i));
            Held[i] = false;
        }
        if (MouseDown) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            input.QueueMouse(false, ToScreen(static_cast<float>(x), static_cast<float>(y)));
            MouseDown = false;
        }
    }

    void ToggleFullscreen() {
        Fullscreen = !Fullscreen;
        SDL_SetWindowFullscreen(Handle, Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
};

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // Touches arrive as touches; SDL's copies of them as mouse events would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a display named there is nothing to open; asking SDL anyway has its backends write their own
    // complaints to the console.
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) {
        error = "no display to open a window on (DISPLAY is not set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window holds only colour: the 3D picture is drawn with a depth buffer of its own (see GlRenderer), and
    // what is drawn into the window (the picture copied in, the UI over it) needs none. A software rasteriser
    // copies into a window without depth along a fast path of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    state->Handle = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.Width, options.Height, flags);
    if (!state->Handle) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    state->Context = SDL_GL_CreateContext(state->Handle);
    if (!state->Context) {
        error = std::string("cannot make an OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;
    }
    glewExperimental = GL_TRUE;
    if (const GLenum status = glewInit(); status != GLEW_OK) {
        error = std::string("cannot load OpenGL's functions (") +
                reinterpret_cast<const char*>(glewGetErrorString(status)) + ")";
        return nullptr;
    }
#if defined(__SANITIZE_ADDRESS__)
    KeepGraphicsDriversLoaded();
#endif
    // GLEW's probe of a core context may leave an error behind; it is not ours to report later.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        error = "the OpenGL context is version " + std::to_string(major) + "." + std::to_string(minor) + ", not 3.3";
        return nullptr;
    }
    // Adaptive sync where the driver has it, plain vsync otherwise.
    if (options.Vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    state->Fullscreen = options.Fullscreen;
    state->Touch = options.Touch || SDL_GetNumTouchDevices() > 0;
    return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::unique_ptr<State> state) : _state(std::move(state)) {}

Window::~Window() = default;

glm::ivec2 Window::DrawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(_state->Handle, &width, &height);
    return {width, height};
}

bool Window::IsTouchScreen() const { return _state->Touch; }

std::string Window::RendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

bool Window::PumpEvents(Input& input, Screen& screen, Microphone* microphone) {
    State& state = *_state;
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_AUDIODEVICEADDED:
            case SDL_AUDIODEVICEREMOVED:
                // The sound output notices its own device stopping; the microphone reads its list again.
                if (microphone && event.adevice.iscapture != 0) microphone->OnDevicesChanged();
                break;
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.LetGo(input);
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    const glm::ivec2 size = DrawableSize();
                    screen.SetSize(size.x, size.y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                state.Key(input, event.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                // A locked cursor points at nothing: its clicks press nothing.
                if (state.RelativeMode) break;
                state.MouseDown = event.type == SDL_MOUSEBUTTONDOWN;
                input.QueueMouse(state.MouseDown, state.ToScreen(static_cast<float>(event.button.x),
                                                                 static_cast<float>(event.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                if (state.RelativeMode) {
                    const glm::vec2 scale = state.ToScreen(1.f, 0.f) - state.ToScreen(0.f, 0.f);
                    input.QueueMouseMotion({static_cast<float>(event.motion.xrel) * scale.x,
                                            -static_cast<float>(event.motion.yrel) * scale.x});
                } else {
                    input.QueueMouse(state.MouseDown, state.ToScreen(static_cast<float>(event.motion.x),
                                                                     static_cast<float>(event.motion.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const glm::ivec2 size = DrawableSize();
                const glm::vec2 position(event.tfinger.x * static_cast<float>(size.x),
                                         (1.f - event.tfinger.y) * static_cast<float>(size.y));
                const int finger = state.FingerFor(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
                if (finger < 0) break;
                const TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                      : TouchPhase::Moved;
                input.QueueTouch(finger, phase, position);
                if (phase == TouchPhase::Ended) state.Fingers.erase(event.tfinger.fingerId);
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void Window::ApplyCursor(const Cursor& cursor, Input& input) {
    State& state = *_state;
    // A touch device has no cursor to lock: the look is a finger's.
    const bool relative = cursor.Locked() && !state.Touch;
    if (relative != state.RelativeMode) {
        state.RelativeMode = relative;
        if (relative && state.MouseDown) {
            // The press that was going on ends where the pointer was, before the pointer goes away.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            input.QueueMouse(false, state.ToScreen(static_cast<float>(x), static_cast<float>(y)));
            state.MouseDown = false;
        }
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }
    const bool shown = cursor.Visible() && !relative;
    if (shown != state.CursorShown) {
        state.CursorShown = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
}

void Window::ToggleFullscreen() { _state->ToggleFullscreen(); }

void Window::Present() { SDL_GL_SwapWindow(_state->Handle); }

bool Window::RunFrame(Engine& engine, float frameTime) {
    engine.Update(frameTime);
    const bool shows = _state->Drawn;
    // The last frame is shown once this one's 3D picture is handed to the driver and its UI made ready: a software
    // rasteriser's threads finish the last frame while this thread sets the new one up, instead of one waiting for
    // the other.
    engine.Draw([this, shows] {
        if (shows) Present();
    });
    _state->Drawn = true;
    return shows;
}

bool Window::HasDrawnFrame() const { return _state->Drawn; }

}  // namespace hush::engine

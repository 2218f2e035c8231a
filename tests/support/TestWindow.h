#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/window/Window.h"
#include "tests/support/XvfbDisplay.h"

namespace hush::testing {

// The game's window on a display of the test's own, its frames not waiting for the display. Open() fails the test
// (and returns null) when Xvfb or the window cannot be had.
class TestWindow {
public:
    TestWindow(int width, int height) : _display(width, height), _width(width), _height(height) {}

    [[nodiscard]] std::unique_ptr<engine::Window> Open() const {
        EXPECT_TRUE(_display.Ready()) << "Xvfb could not start (scripts/install-deps installs xvfb)";
        if (!_display.Ready()) return nullptr;
        std::string error;
        engine::WindowOptions options;
        options.Width = _width;
        options.Height = _height;
        options.Vsync = false;
        std::unique_ptr<engine::Window> window = engine::Window::Open(options, error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

private:
    XvfbDisplay _display;
    int _width;
    int _height;
};

}  // namespace hush::testing

#pragma once

namespace hush::engine {

// The window's (or the headless run's) size in pixels; the origin of screen points is the bottom-left.
class Screen {
public:
    Screen(int width, int height) : _width(width), _height(height) {}
    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] int Height() const { return _height; }
    void SetSize(int width, int height) {
        _width = width > 0 ? width : 1;
        _height = height > 0 ? height : 1;
    }

private:
    int _width;
    int _height;
};

}  // namespace hush::engine

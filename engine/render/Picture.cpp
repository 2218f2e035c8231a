#include "engine/render/Picture.h"

#include <algorithm>
#include <cmath>

namespace hush::engine {

namespace {

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.f, 1.f) * 255.f));
}

}  // namespace

Picture::Picture(int width, int height, Color fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Pixels(std::size_t(Width) * std::size_t(Height) * 4) {
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) Set(x, y, fill);
    }
}

Color Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return Color::Clear();
    const std::uint8_t* p = &Pixels[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Picture::Set(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    std::uint8_t* p = &Pixels[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void Picture::Blend(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    const float alpha = std::clamp(color.a * coverage, 0.f, 1.f);
    if (alpha <= 0.f) return;
    const Color below = At(x, y);
    const float outAlpha = alpha + below.a * (1.f - alpha);
    if (outAlpha <= 0.f) return;
    const auto mix = [&](float over, float under) {
        return (over * alpha + under * below.a * (1.f - alpha)) / outAlpha;
    };
    Set(x, y, {mix(color.r, below.r), mix(color.g, below.g), mix(color.b, below.b), outAlpha});
}

}  // namespace hush::engine

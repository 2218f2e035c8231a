/*
 * Fills a new picture with one colour and lays further colours over single pixels.
 */
#include "engine/render/Picture.h"

#include <algorithm>

namespace hush::engine {

Picture::Picture(int width, int height, Color fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Pixels(std::size_t(Width) * std::size_t(Height) * 4) {
    const std::uint8_t pixel[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t at = 0; at < Pixels.size(); at += 4) std::copy_n(pixel, 4, &Pixels[at]);
}

void Picture::Blend(int x, int y, Color color, float coverage) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    const float alpha = std::clamp(color.a * coverage, 0.f, 1.f);
    if (alpha <= 0.f) return;
    const Color below = At(x, y);
    // Colours are stored without being multiplied by alpha, so the mix weighs both by alpha and
    // divides by the result: white at 0.5 over black at 0.5 gives alpha 0.75 and grey 0.5 / 0.75,
    // about 0.67.
    const float outAlpha = alpha + below.a * (1.f - alpha);
    if (outAlpha <= 0.f) return;
    const auto mix = [&](float over, float under) {
        return (over * alpha + under * below.a * (1.f - alpha)) / outAlpha;
    };
    Set(x, y, {mix(color.r, below.r), mix(color.g, below.g), mix(color.b, below.b), outAlpha});
}

}  // namespace hush::engine

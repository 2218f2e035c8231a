#include "screens/ScreensPictures.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/render/PictureCanvas.h"
#include "engine/render/PictureLibrary.h"

namespace hush {

namespace {

engine::Picture Gear() {
    constexpr int Size = 128;
    constexpr int Teeth = 8;
    engine::Picture picture(Size, Size);
    engine::PictureCanvas canvas(picture);
    const glm::vec2 centre(64.f, 64.f);
    canvas.Fill(
        [centre](glm::vec2 p) {
            const glm::vec2 d = p - centre;
            const float angle = std::atan2(d.y, d.x);
            // A tooth wherever the cosine of the angle times the teeth is high: a wheel whose rim rises in steps.
            const float tooth = std::cos(angle * Teeth) > 0.3f ? 1.f : 0.f;
            const float outer = 40.f + tooth * 12.f;
            return std::max(glm::length(d) - outer, 18.f - glm::length(d));
        },
        engine::Color::White());
    return picture;
}

}  // namespace

void RegisterScreensPictures(engine::PictureLibrary& pictures) { pictures.Register("ui/Gear", Gear); }

}  // namespace hush

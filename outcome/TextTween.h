#pragma once

#include "engine/Color.h"
#include "engine/Tween.h"

namespace hush::engine {
class Text;
}

namespace hush {

// Tweens the whole colour of `label` (RGBA) from its colour at the tween's first update to `color` over `seconds`
// of game time. The tween dies with the label, without its completion.
engine::TweenHandle TweenColor(engine::Text& label, engine::Color color, float seconds);

// `color` with its alpha replaced.
[[nodiscard]] inline engine::Color WithAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

}  // namespace hush

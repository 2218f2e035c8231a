#pragma once

#include "engine/render/Picture.h"

namespace hush::engine {

// A square of noise that tiles seamlessly, for breaking up flat surfaces: red holds broad blotches, green fine
// grain, blue streaks (ridged noise); alpha is opaque. Each channel spans 0..1 around a mean of one half. The same
// size gives the same picture on every run.
[[nodiscard]] Picture MakeNoisePicture(int size);

}  // namespace hush::engine

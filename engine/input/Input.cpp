#include "engine/input/Input.h"

namespace hush::engine {

void Input::BeginFrame(float /*unscaledSeconds*/) {}

}  // namespace hush::engine

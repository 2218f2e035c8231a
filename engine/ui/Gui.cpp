#include "engine/ui/Gui.h"

namespace hush::engine {

void Gui::BeginPass() {}

}  // namespace hush::engine

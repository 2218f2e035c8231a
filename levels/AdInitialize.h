#pragma once

#include "engine/Component.h"

namespace hush {

// Marks where the level scene's advertising was set up in an older build; it does nothing.
class AdInitialize final : public engine::Component {};

}  // namespace hush

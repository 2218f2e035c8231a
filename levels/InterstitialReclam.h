#pragma once

#include "engine/Component.h"

namespace hush {

// Marks the level scene's interstitial of an older build; the level manager keeps a reference that nothing reads.
class InterstitialReclam final : public engine::Component {};

}  // namespace hush

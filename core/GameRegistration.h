#pragma once

namespace hush::engine {
class Engine;
}

namespace hush {

// Registers the game's component and asset types and adds the app-wide services' installer. The platform's
// installer (the SDKs the services run on) must have been added before.
void RegisterGame(engine::Engine& engine);

}  // namespace hush

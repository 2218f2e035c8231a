#pragma once

namespace hush::engine {
class Engine;
}

namespace hush {

struct LaunchOptions;

// Registers the game's component and asset types and adds the app-wide installers: the run's launch options and
// session flags, then the services. The platform's installer (the SDKs the services run on) must have been added
// before.
void RegisterGame(engine::Engine& engine, const LaunchOptions& launch);
void RegisterGame(engine::Engine& engine);

}  // namespace hush

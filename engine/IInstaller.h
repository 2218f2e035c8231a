#pragma once

namespace hush::engine {

class Container;

// Puts bindings into a container. A scene's installers are its components that implement this; they run,
// in tree order, before the container starts and before any component is injected or woken.
class IInstaller {
public:
    virtual ~IInstaller() = default;
    virtual void InstallBindings(Container& container) = 0;
};

}  // namespace hush::engine

/*
 * Creates the desktop platform services and binds them in the container as ready-made instances.
 * The installer keeps ownership through its unique_ptr members.
 */
#include "platform/PlatformInstaller.h"

#include <utility>

#include "engine/Container.h"
#include "engine/Engine.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "platform/android/DesktopAndroid.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"
#include "platform/joystick/DesktopStick.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::platform {

PlatformInstaller::PlatformInstaller(PlatformOptions options, std::filesystem::path dataDirectory)
    : _options(options), _dataDirectory(std::move(dataDirectory)) {}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them.
PlatformInstaller::~PlatformInstaller() = default;

void PlatformInstaller::InstallBindings(engine::Container& container) {
    // One member already set is enough to refuse: a second run would replace, and so destroy,
    // objects that the earlier bindings were made from.
    if (_analytics || _ads || _android) {
        throw engine::ContainerError(
            "PlatformInstaller: its bindings are already installed; add it to one engine once");
    }
    engine::Engine& engine = container.Resolve<engine::Engine>("PlatformInstaller");
    _analytics = std::make_unique<DesktopAnalyticsSdk>(engine, _options.Analytics, _dataDirectory);
    _ads = std::make_unique<DesktopAdsSdk>(engine, _options.Ads);
    container.BindInterfacesAndSelfTo<DesktopAnalyticsSdk>().FromInstance(*_analytics);
    container.BindInterfacesAndSelfTo<DesktopAdsSdk>().FromInstance(*_ads);
    _android = std::make_unique<DesktopAndroid>(engine, _options.Android, _dataDirectory);
    _android->InstallBindings(container);
    BindDesktopStick(container);
}

}  // namespace hush::platform

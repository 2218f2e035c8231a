#pragma once

#include <filesystem>
#include <memory>

#include "engine/IInstaller.h"
#include "platform/PlatformOptions.h"

namespace hush::platform {

class DesktopAdsSdk;
class DesktopAndroid;
class DesktopAnalyticsSdk;

// Binds the desktop stand-ins of the vendor SDKs and of the phone's system in the app-wide container: IAnalyticsSdk
// and DesktopAnalyticsSdk to one analytics SDK, IAdsSdk and DesktopAdsSdk to one ads SDK, the permissions, the
// app's settings page and the echo-canceller plugin (DesktopAndroid), and the on-screen joystick. The installer
// makes and owns them (from the Engine bound app-wide, when the container asks for its bindings): the engine keeps
// its installers until after its app-wide container has gone, so they outlive every service built on them.
// Add it before the installers of the services that use them.
class PlatformInstaller final : public engine::IInstaller {
public:
    // `dataDirectory` is where analytics.jsonl and platform-permissions.json go; empty writes no file.
    PlatformInstaller(PlatformOptions options, std::filesystem::path dataDirectory);
    ~PlatformInstaller() override;

    // Once per container: a second call throws.
    void InstallBindings(engine::Container& container) override;

private:
    PlatformOptions _options;
    std::filesystem::path _dataDirectory;
    std::unique_ptr<DesktopAnalyticsSdk> _analytics;
    std::unique_ptr<DesktopAdsSdk> _ads;
    // The phone system's stand-ins: permissions, the app's settings page and the echo-canceller plugin.
    std::unique_ptr<DesktopAndroid> _android;
};

}  // namespace hush::platform

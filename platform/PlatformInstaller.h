#pragma once

#include <filesystem>
#include <memory>

#include "engine/IInstaller.h"
#include "platform/PlatformOptions.h"

namespace hush::platform {

class DesktopAdsSdk;
class DesktopAndroid;
class DesktopAnalyticsSdk;

// Binds the desktop stand-ins of the vendor SDKs in the app-wide container: IAnalyticsSdk and
// DesktopAnalyticsSdk to one analytics SDK, IAdsSdk and DesktopAdsSdk to one ads SDK. The installer makes and
// owns both (from the Engine bound app-wide, when the container asks for its bindings): the engine keeps its
// installers until after its app-wide container has gone, so both outlive every service built on them.
// Add it before the installers of the services that use the SDKs.
class PlatformInstaller final : public engine::IInstaller {
public:
    // `dataDirectory` is where analytics.jsonl goes; empty writes no file.
    PlatformInstaller(PlatformOptions options, std::filesystem::path dataDirectory);
    ~PlatformInstaller() override;

    // Once per container: a second call throws.
    void InstallBindings(engine::Container& container) override;

private:
    PlatformOptions _options;
    std::filesystem::path _dataDirectory;
    std::unique_ptr<DesktopAnalyticsSdk> _analytics;
    std::unique_ptr<DesktopAdsSdk> _ads;
    // The Android stand-ins: permissions, the app's settings page, the Java bridge and the echo-canceller plugin.
    std::unique_ptr<DesktopAndroid> _android;
};

}  // namespace hush::platform

#pragma once

#include <filesystem>

#include "platform/android/AndroidOptions.h"
#include "platform/android/AppSettingsPage.h"
#include "platform/android/DesktopEchoCancelerPlugin.h"
#include "platform/android/DesktopPermissions.h"

namespace hush::engine {
class Container;
class Engine;
}  // namespace hush::engine

namespace hush::platform {

// What a desktop build stands in for of the phone's system, made once per engine: the runtime permissions, the
// app's settings page and the (silent) echo-canceller plugin. Whoever installs it owns it and keeps it until after
// the container it was bound in.
class DesktopAndroid {
public:
    // The permissions are remembered in `dataDirectory`/platform-permissions.json (prompt mode only); an empty
    // directory remembers nothing beyond this run.
    DesktopAndroid(engine::Engine& engine, const AndroidOptions& options, const std::filesystem::path& dataDirectory);
    DesktopAndroid(const DesktopAndroid&) = delete;
    DesktopAndroid& operator=(const DesktopAndroid&) = delete;

    // Binds, to these instances: IPermissions and DesktopPermissions; IAppSettings and AppSettingsPage;
    // IEchoCancelerPlugin.
    void InstallBindings(engine::Container& container);

    [[nodiscard]] DesktopPermissions& Permissions() { return _permissions; }
    [[nodiscard]] AppSettingsPage& SettingsPage() { return _settingsPage; }
    [[nodiscard]] DesktopEchoCancelerPlugin& EchoCanceler() { return _echoCanceler; }

private:
    DesktopPermissions _permissions;
    // After the permissions: the page shows and changes them.
    AppSettingsPage _settingsPage;
    DesktopEchoCancelerPlugin _echoCanceler;
};

}  // namespace hush::platform

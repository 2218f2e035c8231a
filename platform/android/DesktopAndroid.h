#pragma once

#include <filesystem>

#include "platform/android/AndroidOptions.h"
#include "platform/android/AppSettingsPage.h"
#include "platform/android/DesktopApplicationInfo.h"
#include "platform/android/DesktopEchoCancelerPlugin.h"
#include "platform/android/DesktopJavaVm.h"
#include "platform/android/DesktopPermissions.h"

namespace hush::engine {
class Container;
class Engine;
}  // namespace hush::engine

namespace hush::platform {

// What a desktop build stands in for of Android, made once per engine: the build's answers (not Android), the
// runtime permissions, the app's settings page, and the Java machine with the Android classes and the
// echo-canceller plugin. Whoever installs it owns it and keeps it until after the container it was bound in.
class DesktopAndroid {
public:
    // The permissions are remembered in `dataDirectory`/platform-permissions.json (prompt mode only); an empty
    // directory remembers nothing beyond this run.
    DesktopAndroid(engine::Engine& engine, const AndroidOptions& options, const std::filesystem::path& dataDirectory);
    DesktopAndroid(const DesktopAndroid&) = delete;
    DesktopAndroid& operator=(const DesktopAndroid&) = delete;

    // Binds, to these instances: IApplicationInfo; IPermissions and DesktopPermissions; IJavaVm and
    // DesktopJavaVm; AppSettingsPage; DesktopEchoCancelerPlugin.
    void InstallBindings(engine::Container& container);

    [[nodiscard]] const DesktopApplicationInfo& Application() const { return _application; }
    [[nodiscard]] DesktopPermissions& Permissions() { return _permissions; }
    [[nodiscard]] AppSettingsPage& SettingsPage() { return _settingsPage; }
    [[nodiscard]] DesktopJavaVm& JavaVm() { return _vm; }
    [[nodiscard]] DesktopEchoCancelerPlugin& EchoCanceler() { return _echoCanceler; }

private:
    DesktopApplicationInfo _application;
    DesktopPermissions _permissions;
    AppSettingsPage _settingsPage;
    // After the page: the activity's class calls into it, and goes first.
    DesktopJavaVm _vm;
    DesktopEchoCancelerPlugin _echoCanceler;
};

}  // namespace hush::platform

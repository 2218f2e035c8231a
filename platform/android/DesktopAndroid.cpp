#include "platform/android/DesktopAndroid.h"

#include "engine/Container.h"
#include "engine/Engine.h"
#include "platform/android/DesktopAndroidClasses.h"

namespace hush::platform {

namespace {

std::filesystem::path PermissionsFile(const std::filesystem::path& dataDirectory) {
    return dataDirectory.empty() ? std::filesystem::path() : dataDirectory / DesktopPermissions::FileName;
}

}  // namespace

DesktopAndroid::DesktopAndroid(engine::Engine& engine, const AndroidOptions& options,
                               const std::filesystem::path& dataDirectory)
    : _application(options.PackageIdentifier),
      _permissions(engine, options.Permission, PermissionsFile(dataDirectory), options.ApplicationLabel),
      _settingsPage(engine, _permissions, options.PackageIdentifier, options.ApplicationLabel),
      _echoCanceler(_vm) {
    DefineDesktopAndroidClasses(_vm, options.PackageIdentifier, [this] { _settingsPage.Open(); });
}

void DesktopAndroid::InstallBindings(engine::Container& container) {
    container.BindInterfacesTo<DesktopApplicationInfo>().FromInstance(_application);
    container.BindInterfacesAndSelfTo<DesktopPermissions>().FromInstance(_permissions);
    container.BindInterfacesAndSelfTo<DesktopJavaVm>().FromInstance(_vm);
    container.Bind<AppSettingsPage>().FromInstance(_settingsPage);
    container.Bind<DesktopEchoCancelerPlugin>().FromInstance(_echoCanceler);
}

}  // namespace hush::platform

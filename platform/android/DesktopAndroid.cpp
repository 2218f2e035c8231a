/*
 * Builds the desktop's phone services and binds them in a container. The settings page refers to
 * the same permissions object that is bound here, so an answer chosen on the page is what game
 * code reads.
 */
#include "platform/android/DesktopAndroid.h"

#include "engine/Container.h"
#include "engine/Engine.h"

namespace hush::platform {

namespace {

std::filesystem::path PermissionsPath(const std::filesystem::path& dataDirectory) {
    // An empty directory must give an empty path: joining it would yield a bare file name in the
    // working directory.
    return dataDirectory.empty() ? std::filesystem::path() : dataDirectory / DesktopPermissions::FileName;
}

}  // namespace

DesktopAndroid::DesktopAndroid(engine::Engine& engine, const AndroidOptions& options,
                               const std::filesystem::path& dataDirectory)
    : _permissions(engine, options.Permission, PermissionsPath(dataDirectory), options.ApplicationLabel),
      _settingsPage(engine, _permissions, options.PackageIdentifier, options.ApplicationLabel) {}

void DesktopAndroid::InstallBindings(engine::Container& container) {
    container.BindInterfacesAndSelfTo<DesktopPermissions>().FromInstance(_permissions);
    container.BindInterfacesAndSelfTo<AppSettingsPage>().FromInstance(_settingsPage);
    container.BindInterfacesTo<DesktopEchoCancelerPlugin>().FromInstance(_echoCanceler);
}

}  // namespace hush::platform

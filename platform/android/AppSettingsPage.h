#pragma once

#include <string>

#include "engine/Container.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/PlatformOverlay.h"

namespace hush::engine {
class Engine;
}

namespace hush::platform {

class DesktopPermissions;

// The system's settings page of this app, as the desktop shows it when the game opens the application details: a
// full-screen PlatformOverlay "AppSettingsPage" with the app's name and package identifier, the
// microphone permission's state ("AppSettingsPermissionState") and three buttons. "AppSettingsAllowButton"
// grants the permission and "AppSettingsDenyButton" revokes it, both remembered as the phone's own answers, and
// each takes the player back to the game (closes the page), as a player who picks an answer and goes back would;
// "AppSettingsCloseButton" goes back changing nothing. Opening it while it is open leaves it as it is.
class AppSettingsPage final : public IAppSettings {
public:
    using Interfaces = engine::Implements<IAppSettings>;

    AppSettingsPage(engine::Engine& engine, DesktopPermissions& permissions, std::string packageIdentifier,
                    std::string applicationLabel);
    AppSettingsPage(const AppSettingsPage&) = delete;
    AppSettingsPage& operator=(const AppSettingsPage&) = delete;

    // Never fails on the desktop.
    void OpenApplicationDetails() override { Open(); }

    void Open() { _page.Show(); }
    void Close() { _page.Hide(); }
    [[nodiscard]] bool IsOpen() const { return _page.IsShown(); }

private:
    void Build(PlatformOverlay& overlay, engine::SceneObject& root);
    void Choose(bool granted);

    DesktopPermissions& _permissions;
    std::string _packageIdentifier;
    std::string _applicationLabel;
    PlatformOverlay _page;
};

}  // namespace hush::platform

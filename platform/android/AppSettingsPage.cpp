/*
 * Draws the app's settings page and passes the player's choice on to the permissions object. The
 * overlay calls Build to fill its root with labels and buttons; the two answer buttons go through
 * Choose, which stores the answer and closes the page, while the back button only closes it. The
 * page keeps no copy of the permission's state.
 */
#include "platform/android/AppSettingsPage.h"

#include <utility>

#include "engine/SceneObject.h"
#include "platform/android/DesktopPermissions.h"

namespace hush::platform {

AppSettingsPage::AppSettingsPage(engine::Engine& engine, DesktopPermissions& permissions, std::string packageIdentifier,
                                 std::string applicationLabel)
    : _permissions(permissions),
      _packageIdentifier(std::move(packageIdentifier)),
      _applicationLabel(std::move(applicationLabel)),
      _page(engine, "AppSettingsPage", SystemPageSortOrder, engine::Color{0.95f, 0.95f, 0.95f, 1.f},
            [this](PlatformOverlay& overlay, engine::SceneObject& root) { Build(overlay, root); }) {}

void AppSettingsPage::Build(PlatformOverlay& overlay, engine::SceneObject& root) {
    // Read once per build, so the label shows the state at that moment and does not follow a
    // change made while the page is open.
    const bool granted = _permissions.HasUserAuthorizedPermission(RecordAudioPermission);
    overlay.AddLabel(root, "AppSettingsTitle", "App info", {600.f, 60.f}, {0.f, 260.f}, 36);
    overlay.AddLabel(root, "AppSettingsApplication", _applicationLabel + " (" + _packageIdentifier + ")", {600.f, 40.f},
                     {0.f, 200.f}, 24);
    overlay.AddLabel(root, "AppSettingsPermissionState",
                     std::string("Microphone: ") + (granted ? "Allowed" : "Not allowed"), {600.f, 40.f}, {0.f, 120.f},
                     24);
    overlay.AddButton(root, "AppSettingsAllowButton", "Allow", {300.f, 64.f}, {0.f, 30.f}, [this] { Choose(true); });
    overlay.AddButton(root, "AppSettingsDenyButton", "Don't allow", {300.f, 64.f}, {0.f, -50.f},
                      [this] { Choose(false); });
    overlay.AddButton(root, "AppSettingsCloseButton", "Back", {300.f, 64.f}, {0.f, -160.f}, [this] { Close(); });
}

void AppSettingsPage::Choose(bool granted) {
    // Stored before closing, so code that runs once the page is gone already reads the new answer.
    _permissions.SetGranted(RecordAudioPermission, granted);
    Close();
}

}  // namespace hush::platform

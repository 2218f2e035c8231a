#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Container.h"
#include "engine/Event.h"
#include "platform/android/IPermissions.h"
#include "platform/android/PermissionMode.h"
#include "platform/android/PermissionStore.h"
#include "platform/android/PlatformOverlay.h"

namespace hush::engine {
class Engine;
}

namespace hush::platform {

// The runtime permissions of a desktop build, answered as its PermissionMode says (see there).
//
// In prompt mode a request shows the system dialog, a PlatformOverlay named "PermissionDialog" with the text
// "PermissionMessage" and the buttons "PermissionAllowButton" and "PermissionDenyButton". Pressing one applies the
// answer at once (at the start of the frame the press is delivered in), remembers it, closes the dialog and raises
// PermissionAnswered. Answers are remembered in `rememberedFile` (the data directory's platform-permissions.json),
// so a run with the same data directory starts with them; a permission that was denied may be asked for again.
// In granted and denied mode the answer is delivered at the start of the next frame.
//
// One request at a time: while the dialog is open or an answer is due, further requests do nothing. Main thread
// only.
class DesktopPermissions final : public IPermissions {
public:
    using Interfaces = engine::Implements<IPermissions>;

    static constexpr std::string_view FileName = "platform-permissions.json";

    // `rememberedFile` is used in prompt mode only; empty remembers nothing beyond this run. `applicationLabel`
    // names the app in the dialog's text.
    DesktopPermissions(engine::Engine& engine, PermissionMode mode, std::filesystem::path rememberedFile,
                       std::string applicationLabel);
    DesktopPermissions(const DesktopPermissions&) = delete;
    DesktopPermissions& operator=(const DesktopPermissions&) = delete;
    ~DesktopPermissions() override;

    [[nodiscard]] bool HasUserAuthorizedPermission(std::string_view permission) const override;
    void RequestUserPermission(std::string_view permission) override;

    // What the player does on the app's settings page: takes effect at once and is remembered like an answer.
    // It answers no request: an open dialog stays open.
    void SetGranted(std::string_view permission, bool granted);

    [[nodiscard]] PermissionMode Mode() const { return _mode; }
    [[nodiscard]] bool IsDialogShowing() const { return _dialog.IsShown(); }
    // The permission whose request waits for its answer (in the dialog, or due next frame); empty when none.
    [[nodiscard]] const std::string& PendingRequest() const { return _pending; }

private:
    void BuildDialog(PlatformOverlay& overlay, engine::SceneObject& root);
    void Answer(bool granted);
    void DeliverDueAnswer();

    engine::Engine& _engine;
    PermissionMode _mode;
    std::string _applicationLabel;
    PermissionStore _store;
    std::string _pending;
    // Granted and denied mode: the frame the request was made in; its answer comes in a later one.
    std::int64_t _requestFrame = 0;
    PlatformOverlay _dialog;
    engine::Subscription _frameBegun;
};

}  // namespace hush::platform

/*
 * Answers permission requests one at a time. A request stores its name in _pending, where empty
 * means that none is waiting; the dialog's buttons or the frame handler then lead to Answer, which
 * stores the result, hides the dialog and raises the event.
 */
#include "platform/android/DesktopPermissions.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace hush::platform {

namespace {

// What the dialog says the app wants to do.
std::string Purpose(std::string_view permission) {
    // Other permissions appear under their full name, as in "use android.permission.CAMERA".
    if (permission == RecordAudioPermission) return "record audio";
    return "use " + std::string(permission);
}

}  // namespace

DesktopPermissions::DesktopPermissions(engine::Engine& engine, PermissionMode mode,
                                       std::filesystem::path rememberedFile, std::string applicationLabel)
    : _engine(engine),
      _mode(mode),
      _applicationLabel(std::move(applicationLabel)),
      _store(mode == PermissionMode::Prompt ? std::move(rememberedFile) : std::filesystem::path(),
             mode == PermissionMode::Granted, engine.Log()),
      _dialog(engine, "PermissionDialog", SystemDialogSortOrder, engine::Color{0.f, 0.f, 0.f, 0.6f},
              [this](PlatformOverlay& overlay, engine::SceneObject& root) { BuildDialog(overlay, root); }),
      _frameBegun(engine.FrameBegun.Subscribe([this] { DeliverDueAnswer(); })) {}

DesktopPermissions::~DesktopPermissions() = default;

bool DesktopPermissions::HasUserAuthorizedPermission(std::string_view permission) const {
    return _store.IsGranted(permission);
}

void DesktopPermissions::RequestUserPermission(std::string_view permission) {
    if (!_pending.empty() || HasUserAuthorizedPermission(permission)) return;
    // Set before the dialog is shown, since BuildDialog puts this name into the message.
    _pending = permission;
    _requestFrame = _engine.GetTime().FrameCount();
    if (_mode == PermissionMode::Prompt) _dialog.Show();
}

// Raises no event and leaves a pending request waiting.
void DesktopPermissions::SetGranted(std::string_view permission, bool granted) { _store.Set(permission, granted); }

void DesktopPermissions::BuildDialog(PlatformOverlay& overlay, engine::SceneObject& root) {
    engine::SceneObject& panel =
        overlay.AddPanel(root, "PermissionDialogPanel", {560.f, 240.f}, {0.f, 0.f}, engine::Color::White());
    overlay.AddLabel(panel, "PermissionMessage", "Allow " + _applicationLabel + " to " + Purpose(_pending) + "?",
                     {500.f, 120.f}, {0.f, 50.f}, 26);
    overlay.AddButton(panel, "PermissionAllowButton", "Allow", {220.f, 64.f}, {-125.f, -70.f},
                      [this] { Answer(true); });
    overlay.AddButton(panel, "PermissionDenyButton", "Don't allow", {220.f, 64.f}, {125.f, -70.f},
                      [this] { Answer(false); });
}

void DesktopPermissions::Answer(bool granted) {
    if (_pending.empty()) return;
    // Emptied before the event, or a request made by a subscriber would be dropped as a second
    // one. The local copy keeps the name alive for the string_view that subscribers receive.
    const std::string permission = std::exchange(_pending, {});
    _store.Set(permission, granted);
    _dialog.Hide();
    // Last: a subscriber may ask again at once.
    _permissionAnswered.Raise(permission, granted);
}

void DesktopPermissions::DeliverDueAnswer() {
    if (_pending.empty() || _mode == PermissionMode::Prompt) return;
    // A request made in frame 10 is still held back while the count is 10 and answered at 11, so
    // the answer cannot arrive in the frame that asked.
    if (_engine.GetTime().FrameCount() <= _requestFrame) return;
    Answer(_mode == PermissionMode::Granted);
}

}  // namespace hush::platform

#pragma once

#include <string_view>

#include "engine/Event.h"

namespace hush::platform {

// The microphone's runtime permission.
inline constexpr std::string_view RecordAudioPermission = "android.permission.RECORD_AUDIO";

// The phone's runtime permissions. Main thread only.
class IPermissions {
public:
    virtual ~IPermissions() = default;

    // Asked of the system on every call; nothing is cached on the game's side.
    [[nodiscard]] virtual bool HasUserAuthorizedPermission(std::string_view permission) const = 0;
    // Returns at once. The system asks the player (or answers by itself) and the answer arrives later through
    // PermissionAnswered, never inside this call. A permission already granted, or a request while another one
    // is still waiting for its answer, does nothing.
    virtual void RequestUserPermission(std::string_view permission) = 0;

    // The permission and whether it is now granted, once per request that was answered.
    engine::Sink<std::string_view, bool> PermissionAnswered{_permissionAnswered};

protected:
    engine::Event<std::string_view, bool> _permissionAnswered;
};

}  // namespace hush::platform

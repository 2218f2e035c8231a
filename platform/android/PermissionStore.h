#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hush::engine {
class DebugLog;
class IPreferencesBackend;
}  // namespace hush::engine

namespace hush::platform {

// The phone's record of what the player answered for each permission. With a file it is read once when built and
// written again, atomically, at every change, as the system does; without one it lasts for this run only.
// The file is the platform's own (never the game's preferences):
//   {"version": 1, "values": {"android.permission.RECORD_AUDIO": {"type": "string", "value": "granted"}}}
// with "granted" or "denied"; an entry of any other kind or word is warned about and counts as never answered.
class PermissionStore {
public:
    // `grantedByDefault`: what a permission that was never answered reads as.
    PermissionStore(std::filesystem::path file, bool grantedByDefault, engine::DebugLog& log);
    PermissionStore(const PermissionStore&) = delete;
    PermissionStore& operator=(const PermissionStore&) = delete;
    ~PermissionStore();

    [[nodiscard]] bool IsGranted(std::string_view permission) const;
    // Kept at once; a failed write is logged by the file's backend and the answer still holds for this run.
    void Set(std::string_view permission, bool granted);

private:
    std::unique_ptr<engine::IPreferencesBackend> _file;
    bool _grantedByDefault;
    std::map<std::string, bool, std::less<>> _answers;
};

}  // namespace hush::platform

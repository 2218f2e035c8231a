#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/android/PermissionsFile.h"

namespace hush::engine {
class DebugLog;
}  // namespace hush::engine

namespace hush::platform {

// The phone's record of what the player answered for each permission. With a file (PermissionsFile.h) it is read
// once when built and written again, atomically, at every change, as the system does; without one it lasts for
// this run only. The file is the platform's own, never the game's preferences.
//
// A damaged file is reported in one warning naming the file and each fault (a fault in the JSON with its line and
// column), moved aside to a numbered copy that never replaces an earlier one, and its readable answers are kept
// and written to a clean file at once. When it cannot be moved aside it is left as it is: the answers of this run
// then hold until it ends but are not saved, so the player's file is never overwritten.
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
    void Save();

    // Null without a file, or when a damaged one could not be moved aside.
    std::unique_ptr<PermissionsFile> _file;
    bool _grantedByDefault;
    PermissionAnswers _answers;
};

}  // namespace hush::platform

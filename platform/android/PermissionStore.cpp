#include "platform/android/PermissionStore.h"

#include <utility>

#include "engine/DebugLog.h"
#include "engine/FilePreferencesBackend.h"
#include "engine/IPreferencesBackend.h"

namespace hush::platform {

namespace {

constexpr std::string_view GrantedWord = "granted";
constexpr std::string_view DeniedWord = "denied";

}  // namespace

PermissionStore::PermissionStore(std::filesystem::path file, bool grantedByDefault, engine::DebugLog& log)
    : _grantedByDefault(grantedByDefault) {
    if (file.empty()) return;
    const std::string fileName = file.string();
    _file = std::make_unique<engine::FilePreferencesBackend>(std::move(file), log);
    for (const auto& [permission, value] : _file->Load().Values) {
        const std::string* word = std::get_if<std::string>(&value);
        if (word && (*word == GrantedWord || *word == DeniedWord)) {
            _answers[permission] = *word == GrantedWord;
        } else {
            log.LogWarning("Permissions: " + fileName + ": '" + permission +
                           "' is not \"granted\" or \"denied\"; it counts as never answered");
        }
    }
}

PermissionStore::~PermissionStore() = default;

bool PermissionStore::IsGranted(std::string_view permission) const {
    const auto found = _answers.find(permission);
    return found == _answers.end() ? _grantedByDefault : found->second;
}

void PermissionStore::Set(std::string_view permission, bool granted) {
    const auto found = _answers.find(permission);
    if (found != _answers.end() && found->second == granted) return;
    _answers.insert_or_assign(std::string(permission), granted);
    if (!_file) return;
    engine::PreferenceMap values;
    for (const auto& [name, answer] : _answers) values.emplace(name, std::string(answer ? GrantedWord : DeniedWord));
    (void)_file->Write(values);
}

}  // namespace hush::platform

/*
 * Answers live in a map that IsGranted reads and Set changes; the file is read once, in the
 * constructor, and from then on only written. The file pointer doubles as the switch for saving:
 * while it is null, Save does nothing and the rest works the same.
 */
#include "platform/android/PermissionStore.h"

#include <utility>

#include "engine/DebugLog.h"

namespace hush::platform {

namespace {

[[nodiscard]] std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

PermissionStore::PermissionStore(std::filesystem::path file, bool grantedByDefault, engine::DebugLog& log)
    : _grantedByDefault(grantedByDefault) {
    if (file.empty()) return;
    _file = std::make_unique<PermissionsFile>(std::move(file), log);
    PermissionsFileRead read = _file->Read();
    _answers = std::move(read.Answers);
    if (read.Faults.empty()) return;

    std::string faults;
    for (const std::string& fault : read.Faults) faults += (faults.empty() ? "" : "; ") + fault;
    const std::size_t kept = _answers.size();
    const std::string line = "Permissions file " + Quoted(_file->Path()) + " is damaged (" + faults + "); kept " +
                             std::to_string(kept) + (kept == 1 ? " answer; " : " answers; ");
    // The move comes before any Save, which would otherwise write over the damaged file.
    const SetAsideResult aside = _file->SetAside();
    if (aside.MovedTo.empty()) {
        log.LogWarning(line + "could not move it aside (" + aside.Failure +
                       "), so it is left as it is and this run's answers are not saved");
        _file.reset();
        return;
    }
    log.LogWarning(line + "moved it to " + Quoted(aside.MovedTo));
    // The kept answers are on disk again at once, not only at the next change.
    if (kept > 0) Save();
}

PermissionStore::~PermissionStore() = default;

bool PermissionStore::IsGranted(std::string_view permission) const {
    const auto found = _answers.find(permission);
    return found == _answers.end() ? _grantedByDefault : found->second;
}

void PermissionStore::Set(std::string_view permission, bool granted) {
    const auto found = _answers.find(permission);
    // Compared with the stored answer, not with IsGranted: with a default of granted, a first
    // Set(name, true) is still recorded and saved, while a second one writes nothing.
    if (found != _answers.end() && found->second == granted) return;
    _answers.insert_or_assign(std::string(permission), granted);
    Save();
}

void PermissionStore::Save() {
    if (_file) (void)_file->Write(_answers);
}

}  // namespace hush::platform

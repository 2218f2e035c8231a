#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hush::engine {
class DebugLog;
class IPreferencesBackend;
}  // namespace hush::engine

namespace hush::platform {

using PermissionAnswers = std::map<std::string, bool, std::less<>>;

// What was read of a permissions file.
struct PermissionsFileRead {
    // Every answer that could be read, also from a damaged file: the entries before a fault in the JSON, and the
    // good entries beside a bad one.
    PermissionAnswers Answers;
    // What is wrong with the file, in the order met; empty for a whole file or none at all. A fault in the JSON
    // names its line and column ("line 3, column 61: number overflow parsing '1e400'"), a bad entry its
    // permission.
    std::vector<std::string> Faults;
};

// What a text of a permissions file holds. A number too large for JSON ("1e400") is a fault of its entry alone: the
// entries after it are still read.
[[nodiscard]] PermissionsFileRead ParsePermissions(std::string_view text);

inline constexpr std::size_t MaxPermissionsFileBytes = 1 << 20;
// Set-aside copies of one file beyond which a damaged one is left where it is.
inline constexpr int MaxDamagedCopies = 100;

struct SetAsideResult {
    // Where the file went; empty when it could not be moved.
    std::filesystem::path MovedTo;
    // Why it could not be moved.
    std::string Failure;
};

// The file in which the desktop remembers the player's permission answers between runs, as a phone's system does.
// It has the layout of the engine's preferences files:
//   {"version": 1, "values": {"android.permission.RECORD_AUDIO": {"type": "string", "value": "granted"}}}
// with "granted" or "denied" as each value.
class PermissionsFile {
public:
    PermissionsFile(std::filesystem::path path, engine::DebugLog& log);
    PermissionsFile(const PermissionsFile&) = delete;
    PermissionsFile& operator=(const PermissionsFile&) = delete;
    ~PermissionsFile();

    [[nodiscard]] const std::filesystem::path& Path() const { return _path; }

    // A missing file reads as no answers and no faults. Anything but a regular file (a folder, a FIFO, a device),
    // a file over MaxPermissionsFileBytes and a file that cannot be read is one fault with no answers; reading
    // never blocks.
    [[nodiscard]] PermissionsFileRead Read() const;
    // Moves the damaged file to the first free name of "<file>.damaged", "<file>.damaged.1", "<file>.damaged.2",
    // ... up to MaxDamagedCopies: an earlier copy, or anything else that has one of these names, is never replaced.
    [[nodiscard]] SetAsideResult SetAside() const;
    // Replaces the file atomically with these answers; a failure is logged naming the file and leaves the previous
    // file whole.
    bool Write(const PermissionAnswers& answers);

private:
    std::filesystem::path _path;
    std::unique_ptr<engine::IPreferencesBackend> _writer;
};

}  // namespace hush::platform

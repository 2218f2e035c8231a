#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/DebugLog.h"
#include "engine/IPreferencesBackend.h"

namespace hush::engine {

// Keeps preferences in one JSON file:
//   {"version": 1, "values": {"<key>": {"type": "int" | "float" | "string", "value": ...}}}
// A float is written as the double of the same value, so it reads back bit-identical. JSON has no infinities or
// NaN: those are written as the strings "inf", "-inf" and "nan" (a NaN reads back as a quiet NaN; its sign and
// payload are not kept). Strings that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
//
// Write replaces the file atomically: the text goes to "<file>.tmp" beside it, is flushed to disk, then renamed
// over the file; the directory is created when missing. A leftover "<file>.tmp" from a crash is overwritten.
// A failed write removes the temporary file, leaves the previous file whole and logs an error naming the file.
//
// Load treats a missing file as empty storage. A damaged file is reported with a warning and moved to
// "<file>.damaged", or the first of "<file>.damaged.1", ".2", ... that does not exist: a copy set aside before is
// never replaced. When only some entries are bad (a value of the wrong kind, a number too large for a double),
// the good ones are still loaded and reported as needing a rewrite, so the next save puts them back in a clean
// file. Anything at the path that is not a regular file (a folder, a pipe, a device), or a file over MaxFileBytes,
// counts as damaged; it is never read. When a damaged file cannot be moved aside, it is left alone and Write
// refuses, for the rest of the run, to replace it.
class FilePreferencesBackend final : public IPreferencesBackend {
public:
    // Far beyond any store the game writes (a few hundred bytes), small enough to read at start without a care.
    static constexpr std::uintmax_t MaxFileBytes = 16 * 1024 * 1024;
    // Numbered copies tried after "<file>.damaged".
    static constexpr int MaxDamagedCopies = 1000;

    FilePreferencesBackend(std::filesystem::path file, DebugLog& log);

    [[nodiscard]] LoadedPreferences Load() noexcept override;
    bool Write(const PreferenceMap& values) noexcept override;

private:
    [[nodiscard]] LoadedPreferences LoadFile();
    [[nodiscard]] bool WriteText(const std::string& text);
    // Moves the damaged file aside; returns how that went, for the warning line.
    [[nodiscard]] std::string SetAside();
    bool FailSave(std::string_view step, std::string_view reason);

    std::filesystem::path _file;
    DebugLog& _log;
    bool _keepStoredFile = false;
};

}  // namespace hush::engine

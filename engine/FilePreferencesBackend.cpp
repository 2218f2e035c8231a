/*
 * Loads and saves a preference map as one JSON file, and keeps a file it cannot fully read rather
 * than letting a save destroy it. On load, the raw bytes become a parsed result that separates
 * good values, faults in single entries and a fault in the whole file; any such fault moves the
 * file aside before the values are returned. On save, the map is turned into text in memory first
 * and only then handed to the file writer. The two paths share one flag: a failed move during a
 * load makes every later save refuse. Load therefore has to run before the first Write for that
 * protection to apply.
 */
#include "engine/FilePreferencesBackend.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/JsonReader.h"
#include "engine/StoredFile.h"

namespace hush::engine {

namespace {

// A file with any other version counts as damaged as a whole and is set aside, so raising this
// number needs a reading path for older files. The fault text in Parse spells the 1 out and must
// change with it.
constexpr int FormatVersion = 1;
constexpr const char* VersionKey = "version";
constexpr const char* ValuesKey = "values";
constexpr const char* TypeKey = "type";
constexpr const char* ValueKey = "value";
constexpr std::string_view IntTag = "int";
constexpr std::string_view FloatTag = "float";
constexpr std::string_view StringTag = "string";
// These three words mean a number only under the "float" tag. A string preference holding "inf" is
// stored under "string" and comes back as text.
constexpr std::string_view InfinityTag = "inf";
constexpr std::string_view NegativeInfinityTag = "-inf";
constexpr std::string_view NanTag = "nan";
constexpr std::string_view TemporarySuffix = ".tmp";

[[nodiscard]] std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    // Appends to the file name itself, with no separator and without replacing the extension:
    // "prefs.json" becomes "prefs.json.tmp", in the same folder.
    result += suffix;
    return result;
}

[[nodiscard]] std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

[[nodiscard]] std::string ErrorText(int error) { return std::generic_category().message(error); }

// What stands at the path that cannot be the store's file, for the warning.
[[nodiscard]] std::string UnfitText(StoredFileRead::Unfitness unfit) {
    switch (unfit) {
        case StoredFileRead::Unfitness::Folder:
            return "it is a folder, not a file";
        case StoredFileRead::Unfitness::NotRegular:
            return "it is not a regular file";
        case StoredFileRead::Unfitness::TooLarge:
            return "it is larger than " + std::to_string(FilePreferencesBackend::MaxFileBytes / (1024 * 1024)) + " MiB";
        case StoredFileRead::Unfitness::None:
            break;
    }
    // Reached for None, which LoadFile rules out before asking for a text.
    return {};
}

[[nodiscard]] nlohmann::ordered_json FloatToJson(float value) {
    // Both checks have to come before the cast: the JSON library writes a non-finite number as
    // null, which ParseFloat would reject on the next load.
    if (std::isnan(value)) return NanTag;
    if (std::isinf(value)) return value > 0.f ? InfinityTag : NegativeInfinityTag;
    return static_cast<double>(value);
}

[[nodiscard]] std::string Dumped(const nlohmann::ordered_json& value) {
    // Compact output with non-ASCII characters left as they are. The replace handler matters: the
    // default one throws on invalid UTF-8, so one bad string would fail the whole save.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Written entry by entry, in the map's order: building one JSON object of every key would look each key up
// again, which costs the square of their number.
[[nodiscard]] std::string Serialize(const PreferenceMap& values) {
    std::string text = "{\n    \"" + std::string(VersionKey) + "\": " + std::to_string(FormatVersion) + ",\n    \"" +
                       ValuesKey + "\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        std::string_view tag = StringTag;
        nlohmann::ordered_json stored;
        if (const int* intValue = std::get_if<int>(&value)) {
            tag = IntTag;
            stored = *intValue;
        } else if (const float* floatValue = std::get_if<float>(&value)) {
            tag = FloatTag;
            stored = FloatToJson(*floatValue);
        } else {
            stored = std::get<std::string>(value);
        }
        // The comma goes in front of each entry but the first, so none trails after the last one.
        // An empty map skips the loop and closes on the same line, as "values": {}.
        text += first ? "\n" : ",\n";
        first = false;
        text += "        " + Dumped(key) + ": {\n            \"" + TypeKey + "\": " + Dumped(tag) +
                ",\n            \"" + ValueKey + "\": " + Dumped(stored) + "\n        }";
    }
    text += first ? "}\n}\n" : "\n    }\n}\n";
    return text;
}

[[nodiscard]] std::optional<PreferenceValue> ParseInt(const nlohmann::json& value) {
    // The unsigned case must come first, because is_number_integer is also true for unsigned
    // values. Read as signed, 18446744073709551615 would wrap to -1 and pass the range check; here
    // it is compared unsigned and rejected. A literal such as 5.0 is a floating-point number and
    // matches neither branch.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

[[nodiscard]] std::optional<PreferenceValue> ParseFloat(const nlohmann::json& value) {
    // Whole numbers are accepted too, so a hand-edited 3 loads as 3.0. A value such as 1e39 fits a
    // double but not a float, and is refused rather than turned into infinity.
    if (value.is_number()) {
        // Out of range also catches the infinity a huge literal parses to; converting it would be undefined.
        const double number = value.get<double>();
        if (std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max())) {
            return static_cast<float>(number);
        }
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == InfinityTag) return std::numeric_limits<float>::infinity();
        if (text == NegativeInfinityTag) return -std::numeric_limits<float>::infinity();
        if (text == NanTag) return std::numeric_limits<float>::quiet_NaN();
    }
    return std::nullopt;
}

// On failure, fault says what is wrong with the entry.
[[nodiscard]] std::optional<PreferenceValue> ParseEntry(const nlohmann::json& entry, std::string& fault) {
    if (!entry.is_object()) {
        fault = "the entry is not an object with 'type' and 'value'";
        return std::nullopt;
    }
    const auto type = entry.find(TypeKey);
    const auto value = entry.find(ValueKey);
    // The order matters: type may be dereferenced only once it is known not to be the end
    // iterator.
    if (type == entry.end() || !type->is_string() || value == entry.end()) {
        fault = "the entry needs a string 'type' and a 'value'";
        return std::nullopt;
    }
    const auto& tag = type->get_ref<const std::string&>();
    std::optional<PreferenceValue> parsed;
    if (tag == IntTag) {
        parsed = ParseInt(*value);
        if (!parsed) fault = "an int needs a whole number from -2147483648 to 2147483647";
    } else if (tag == FloatTag) {
        parsed = ParseFloat(*value);
        if (!parsed) fault = "a float needs a number within float range, \"inf\", \"-inf\" or \"nan\"";
    } else if (tag == StringTag) {
        if (value->is_string()) parsed = value->get<std::string>();
        if (!parsed) fault = "a string needs a JSON string";
    } else {
        fault = "unknown type '" + tag + "'";
    }
    return parsed;
}

// When FileFault is set, Values and EntryFaults are both empty, because Parse returns before it
// reaches the entries.
struct ParsedFile {
    PreferenceMap Values;
    // Set when nothing in the file can be trusted.
    std::string FileFault;
    std::vector<std::string> EntryFaults;
};

[[nodiscard]] ParsedFile Parse(const std::string& contents) {
    ParsedFile parsed;
    nlohmann::json root;
    try {
        // A number too large for a double costs only its own entry (it reads as null, which no entry accepts).
        root = ParseJson(contents, JsonReadOptions{.OverflowingNumbersAsNull = true});
    } catch (const JsonError& error) {
        parsed.FileFault = error.Reason() + " at line " + std::to_string(error.Line()) + ", column " +
                           std::to_string(error.Column());
        return parsed;
    }
    if (!root.is_object()) {
        parsed.FileFault = "the top level is not a JSON object";
        return parsed;
    }
    const auto version = root.find(VersionKey);
    if (version == root.end() || !version->is_number_integer() || *version != FormatVersion) {
        parsed.FileFault = "'version' is missing or not 1";
        return parsed;
    }
    const auto values = root.find(ValuesKey);
    if (values == root.end() || !values->is_object()) {
        parsed.FileFault = "'values' is missing or not an object";
        return parsed;
    }
    for (const auto& [key, entry] : values->items()) {
        std::string fault;
        // A bad entry costs only itself: its key and fault are noted, and the loop goes on.
        if (std::optional<PreferenceValue> value = ParseEntry(entry, fault)) {
            parsed.Values.emplace(key, std::move(*value));
        } else {
            parsed.EntryFaults.push_back("key '" + key + "': " + fault);
        }
    }
    return parsed;
}

}  // namespace

// Touches no file. The log is held by reference, so it must outlive this object.
FilePreferencesBackend::FilePreferencesBackend(std::filesystem::path file, DebugLog& log)
    : _file(std::move(file)), _log(log) {}

LoadedPreferences FilePreferencesBackend::Load() noexcept {
    try {
        return LoadFile();
    } catch (const std::exception& error) {
        _log.LogWarning("Could not load preferences from " + Quoted(_file) + " (" + error.what() +
                        "); starting from defaults");
        return {};
    }
}

bool FilePreferencesBackend::Write(const PreferenceMap& values) noexcept {
    // Checked before anything is serialized, so a refused save never reaches the disk. Each
    // refused call logs an error and returns false.
    if (_keepStoredFile) return FailSave("keeping the damaged file", "it could not be set aside");
    try {
        return WriteText(Serialize(values));
    } catch (const std::exception& error) {
        return FailSave("serializing", error.what());
    }
}

LoadedPreferences FilePreferencesBackend::LoadFile() {
    const StoredFileRead read = ReadStoredFile(_file, MaxFileBytes);
    if (read.Missing) return {};
    // A failure to open or read says nothing about the contents, so the file is not treated as
    // damaged: it stays in place and _keepStoredFile is unchanged.
    if (read.OpenError != 0 || read.ReadError != 0) {
        _log.LogWarning("Could not read preferences from " + Quoted(_file) + " (" +
                        ErrorText(read.OpenError != 0 ? read.OpenError : read.ReadError) +
                        "); starting from defaults");
        return {};
    }
    if (read.Unfit != StoredFileRead::Unfitness::None) {
        _log.LogWarning("Preferences file " + Quoted(_file) + " is damaged (" + UnfitText(read.Unfit) + "); " +
                        SetAside() +
                        "; starting from defaults");
        return {};
    }

    ParsedFile parsed = Parse(read.Contents);
    if (!parsed.FileFault.empty()) {
        // SetAside runs while the message is being built, so the file has been moved, or the flag
        // set, before the warning is logged.
        _log.LogWarning("Preferences file " + Quoted(_file) + " is damaged (" + parsed.FileFault + "); " + SetAside() +
                        "; starting from defaults");
        return {};
    }
    if (!parsed.EntryFaults.empty()) {
        std::string faults;
        for (const std::string& fault : parsed.EntryFaults) faults += (faults.empty() ? "" : "; ") + fault;
        // Counted before the return below moves the map out. With three entries and one of them
        // bad, kept is 2 and the result asks for a rewrite, since the good values are then no
        // longer in a file at the original path. With nothing kept there is nothing to rewrite.
        const std::size_t kept = parsed.Values.size();
        _log.LogWarning("Preferences file " + Quoted(_file) + " has damaged entries (" + faults + "); kept " +
                        std::to_string(kept) + (kept == 1 ? " other key; " : " other keys; ") + SetAside());
        return {std::move(parsed.Values), kept > 0};
    }
    return {std::move(parsed.Values), false};
}

std::string FilePreferencesBackend::SetAside() {
    // "<file>.damaged", else "<file>.damaged.1", ".2", ...: a copy set aside earlier, or whatever else stands at
    // one of those names, is never replaced.
    const StoredFileSetAside aside = SetAsideStoredFile(_file, MaxDamagedCopies + 1);
    if (!aside.MovedTo.empty()) return "moved it to " + Quoted(aside.MovedTo);
    // An error of 0 with no new path means the move did not fail as such: the names ran out.
    const std::string reason =
        aside.Error != 0 ? ErrorText(aside.Error) : "every name up to " + Quoted(aside.LastName) + " is taken";
    // The player's file stays where it is, and nothing of this run may be written over it.
    _keepStoredFile = true;
    return "could not move it aside (" + reason + "), so it is left as it is and this run's preferences will not "
           "be saved";
}

bool FilePreferencesBackend::WriteText(const std::string& text) {
    const std::filesystem::path temporary = WithSuffix(_file, TemporarySuffix);
    // The failed step picks the wording only; each failure ends in FailSave and returns false.
    const StoredFileWrite written = WriteStoredFile(_file, text, temporary);
    using Step = StoredFileWrite::Step;
    switch (written.Failed) {
        case Step::None:
            return true;
        case Step::CreatingFolder:
            return FailSave("creating directory " + Quoted(_file.parent_path()), written.Reason);
        case Step::Opening:
            return FailSave("opening " + Quoted(temporary), written.Reason);
        case Step::Writing:
            return FailSave("writing " + Quoted(temporary), written.Reason);
        case Step::Flushing:
            return FailSave("flushing " + Quoted(temporary) + " to disk", written.Reason);
        case Step::Closing:
            return FailSave("closing " + Quoted(temporary), written.Reason);
        case Step::Renaming:
            return FailSave("renaming " + Quoted(temporary) + " over it", written.Reason);
    }
    return true;
}

// Returns false in every case, so callers can log and report failure in one return statement. The
// step is worded to fit before "failed", as in "opening 'prefs.json.tmp' failed (reason)".
bool FilePreferencesBackend::FailSave(std::string_view step, std::string_view reason) {
    _log.LogError("Could not save preferences to " + Quoted(_file) + ": " + std::string(step) + " failed (" +
                  std::string(reason) + ")");
    return false;
}

}  // namespace hush::engine

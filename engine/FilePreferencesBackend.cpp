#include "engine/FilePreferencesBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

namespace hush::engine {

namespace {

constexpr int FormatVersion = 1;
constexpr const char* VersionKey = "version";
constexpr const char* ValuesKey = "values";
constexpr const char* TypeKey = "type";
constexpr const char* ValueKey = "value";
constexpr std::string_view IntTag = "int";
constexpr std::string_view FloatTag = "float";
constexpr std::string_view StringTag = "string";
constexpr std::string_view InfinityTag = "inf";
constexpr std::string_view NegativeInfinityTag = "-inf";
constexpr std::string_view NanTag = "nan";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::string_view DamagedSuffix = ".damaged";

[[nodiscard]] std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

[[nodiscard]] std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

[[nodiscard]] std::string ErrorText(int error) { return std::generic_category().message(error); }

struct FileRead {
    bool Missing = false;
    int Error = 0;
    std::string Contents;
};

[[nodiscard]] FileRead ReadWholeFile(const std::filesystem::path& file) {
    FileRead result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.Missing = errno == ENOENT;
        result.Error = errno;
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            result.Contents.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            result.Error = errno;
            break;
        }
    }
    ::close(fd);
    return result;
}

// Returns 0 or the errno of the failed write.
[[nodiscard]] int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

// Makes the rename itself durable. Best effort: the new file is already whole whether or not this succeeds.
void SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

[[nodiscard]] nlohmann::ordered_json FloatToJson(float value) {
    if (std::isnan(value)) return NanTag;
    if (std::isinf(value)) return value > 0.f ? InfinityTag : NegativeInfinityTag;
    return static_cast<double>(value);
}

[[nodiscard]] std::string Serialize(const PreferenceMap& values) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) {
        nlohmann::ordered_json& entry = entries[key];
        if (const int* intValue = std::get_if<int>(&value)) {
            entry[TypeKey] = IntTag;
            entry[ValueKey] = *intValue;
        } else if (const float* floatValue = std::get_if<float>(&value)) {
            entry[TypeKey] = FloatTag;
            entry[ValueKey] = FloatToJson(*floatValue);
        } else {
            entry[TypeKey] = StringTag;
            entry[ValueKey] = std::get<std::string>(value);
        }
    }
    nlohmann::ordered_json root;
    root[VersionKey] = FormatVersion;
    root[ValuesKey] = std::move(entries);
    return root.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

[[nodiscard]] std::optional<PreferenceValue> ParseInt(const nlohmann::json& value) {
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
        root = nlohmann::json::parse(contents);
    } catch (const nlohmann::json::parse_error& error) {
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest says where and why.
        const std::string_view what = error.what();
        const auto prefixEnd = what.find("] ");
        parsed.FileFault =
            "not valid JSON: " + std::string(prefixEnd == std::string_view::npos ? what : what.substr(prefixEnd + 2));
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
        if (std::optional<PreferenceValue> value = ParseEntry(entry, fault)) {
            parsed.Values.emplace(key, std::move(*value));
        } else {
            parsed.EntryFaults.push_back("key '" + key + "': " + fault);
        }
    }
    return parsed;
}

}  // namespace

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
    try {
        return WriteText(Serialize(values));
    } catch (const std::exception& error) {
        return FailSave("serializing", error.what());
    }
}

LoadedPreferences FilePreferencesBackend::LoadFile() {
    const FileRead read = ReadWholeFile(_file);
    if (read.Missing) return {};
    if (read.Error != 0) {
        _log.LogWarning("Could not read preferences from " + Quoted(_file) + " (" + ErrorText(read.Error) +
                        "); starting from defaults");
        return {};
    }

    ParsedFile parsed = Parse(read.Contents);
    if (!parsed.FileFault.empty()) {
        _log.LogWarning("Preferences file " + Quoted(_file) + " is damaged (" + parsed.FileFault + "); " + SetAside() +
                        "; starting from defaults");
        return {};
    }
    if (!parsed.EntryFaults.empty()) {
        std::string faults;
        for (const std::string& fault : parsed.EntryFaults) faults += (faults.empty() ? "" : "; ") + fault;
        const std::size_t kept = parsed.Values.size();
        _log.LogWarning("Preferences file " + Quoted(_file) + " has damaged entries (" + faults + "); kept " +
                        std::to_string(kept) + (kept == 1 ? " other key; " : " other keys; ") + SetAside());
        return {std::move(parsed.Values), kept > 0};
    }
    return {std::move(parsed.Values), false};
}

std::string FilePreferencesBackend::SetAside() {
    const std::filesystem::path damaged = WithSuffix(_file, DamagedSuffix);
    std::error_code error;
    std::filesystem::rename(_file, damaged, error);
    if (error) return "could not move it to " + Quoted(damaged) + " (" + error.message() + ")";
    return "moved it to " + Quoted(damaged);
}

bool FilePreferencesBackend::WriteText(const std::string& text) {
    const std::filesystem::path directory = _file.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) return FailSave("creating directory " + Quoted(directory), error.message());
    }

    const std::filesystem::path temporary = WithSuffix(_file, TemporarySuffix);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FailSave("opening " + Quoted(temporary), ErrorText(errno));

    std::string step = "writing " + Quoted(temporary);
    int error = WriteAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
        step = "flushing " + Quoted(temporary) + " to disk";
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        step = "closing " + Quoted(temporary);
    }
    if (error == 0 && ::rename(temporary.c_str(), _file.c_str()) != 0) {
        error = errno;
        step = "renaming " + Quoted(temporary) + " over it";
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return FailSave(step, ErrorText(error));
    }
    SyncDirectory(directory);
    return true;
}

bool FilePreferencesBackend::FailSave(std::string_view step, std::string_view reason) {
    _log.LogError("Could not save preferences to " + Quoted(_file) + ": " + std::string(step) + " failed (" +
                  std::string(reason) + ")");
    return false;
}

}  // namespace hush::engine

#include "platform/android/PermissionsFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "engine/FilePreferencesBackend.h"
#include "engine/StoredFile.h"

namespace hush::platform {

namespace {

constexpr std::string_view VersionKey = "version";
constexpr std::string_view ValuesKey = "values";
constexpr std::string_view TypeKey = "type";
constexpr std::string_view ValueKey = "value";
constexpr std::string_view StringTag = "string";
constexpr std::string_view GrantedWord = "granted";
constexpr std::string_view DeniedWord = "denied";
// The JSON library's code for a number too large for a double.
constexpr int NumberOverflowError = 406;
// Numbers too large for JSON read past, each at the cost of reading the text again, before the rest of the file
// counts as unreadable.
constexpr int MaxOverflowRepairs = 16;

[[nodiscard]] std::string ErrorText(int error) { return std::generic_category().message(error); }

// Where the JSON library stopped, `position` bytes into the text, counted as it counts: lines from 1, and the
// column of the last byte it read on that line.
[[nodiscard]] std::string Where(std::string_view text, std::size_t position) {
    const std::string_view read = text.substr(0, std::min(position, text.size()));
    const auto line = 1 + std::count(read.begin(), read.end(), '\n');
    const std::size_t lineStart = read.rfind('\n');
    const std::size_t column = lineStart == std::string_view::npos ? read.size() : read.size() - lineStart - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's message without its "[json.exception...] " tag and the position it also puts in parse errors.
[[nodiscard]] std::string Reason(const nlohmann::json::exception& error) {
    std::string_view what = error.what();
    if (const auto tagEnd = what.find("] "); tagEnd != std::string_view::npos) what.remove_prefix(tagEnd + 2);
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    return std::string(what);
}

[[nodiscard]] std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

struct Overflow {
    std::size_t End = 0;
    std::string Token;
};

// Walks the JSON as the parser reads it, keeping each answer as soon as its entry is complete, so that a fault
// further on leaves what came before it readable. Containers it has no use for are skipped, however deep; nothing
// recurses.
class Walk final : public nlohmann::json_sax<nlohmann::json> {
public:
    Walk(std::string_view text, PermissionsFileRead& read) : _text(text), _read(read) {}

    bool null() override { return Scalar(nullptr, std::nullopt); }
    bool boolean(bool /*value*/) override { return Scalar(nullptr, std::nullopt); }
    bool number_integer(number_integer_t value) override { return Scalar(nullptr, value); }
    bool number_unsigned(number_unsigned_t value) override {
        constexpr auto largest = static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        return Scalar(nullptr, value <= largest ? std::optional<std::int64_t>(value) : std::nullopt);
    }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override {
        return Scalar(nullptr, std::nullopt);
    }
    bool string(string_t& value) override { return Scalar(&value, std::nullopt); }
    bool binary(binary_t& /*value*/) override { return Scalar(nullptr, std::nullopt); }
    bool start_object(std::size_t /*elements*/) override { return Open(true); }
    bool start_array(std::size_t /*elements*/) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override;
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception& error) override;

    // The fault the parser stopped at, if it was a number too large for a double.
    [[nodiscard]] const std::optional<Overflow>& NumberOverflow() const { return _overflow; }
    [[nodiscard]] const std::string& ParseFault() const { return _parseFault; }
    // Adds the parser's fault and what only the whole walk can tell.
    void Finish();

private:
    // The levels walked into: 1 the top-level object, 2 "values", 3 one entry.
    enum Level { Top = 0, Root = 1, Values = 2, Entry = 3 };

    bool Scalar(const std::string* text, std::optional<std::int64_t> integer);
    bool Open(bool isObject);
    bool Close();
    void Field(const std::string* text);
    void FinishEntry();
    void Untrusted(std::string fault);

    std::string_view _text;
    PermissionsFileRead& _read;
    int _level = Top;
    // Containers being skipped, counted so their end is found.
    int _skipped = 0;
    std::string _rootKey;
    bool _versionSeen = false;
    bool _versionIsOne = false;
    bool _valuesSeen = false;
    bool _complete = false;
    bool _untrusted = false;
    std::string _entryName;
    std::set<std::string, std::less<>> _entriesSeen;
    bool _entryTwice = false;
    bool _entryMalformed = false;
    std::optional<std::string> _type;
    std::optional<std::string> _value;
    std::string _field;
    std::string _parseFault;
    std::optional<Overflow> _overflow;
};

bool Walk::Scalar(const std::string* text, std::optional<std::int64_t> integer) {
    if (_skipped > 0) return true;
    switch (_level) {
        case Top: Untrusted("the top level is not a JSON object"); break;
        case Root:
            if (_rootKey == VersionKey) {
                _versionSeen = true;
                _versionIsOne = integer == 1;
            } else if (_rootKey == ValuesKey) {
                Untrusted("'values' is not an object");
            }
            break;
        case Values: _read.Faults.push_back(Quoted(_entryName) + " is not an object with 'type' and 'value'"); break;
        case Entry: Field(text); break;
        default: break;
    }
    return true;
}

bool Walk::Open(bool isObject) {
    if (_skipped == 0) {
        switch (_level) {
            case Top:
                if (isObject) {
                    _level = Root;
                    return true;
                }
                Untrusted("the top level is not a JSON object");
                break;
            case Root:
                if (_rootKey == ValuesKey && isObject) {
                    _valuesSeen = true;
                    _level = Values;
                    return true;
                }
                if (_rootKey == VersionKey) _versionSeen = true;
                if (_rootKey == ValuesKey) Untrusted("'values' is not an object");
                break;
            case Values:
                if (isObject) {
                    _type.reset();
                    _value.reset();
                    _entryMalformed = false;
                    _level = Entry;
                    return true;
                }
                _read.Faults.push_back(Quoted(_entryName) + " is not an object with 'type' and 'value'");
                break;
            case Entry: Field(nullptr); break;
            default: break;
        }
    }
    ++_skipped;
    return true;
}

bool Walk::Close() {
    if (_skipped > 0) {
        --_skipped;
        return true;
    }
    if (_level == Entry) FinishEntry();
    if (_level == Root) _complete = true;
    --_level;
    return true;
}

bool Walk::key(string_t& name) {
    if (_skipped > 0) return true;
    switch (_level) {
        case Root: {
            const bool twice = (name == VersionKey && _versionSeen) || (name == ValuesKey && _valuesSeen);
            if (twice) Untrusted(Quoted(name) + " is given twice");
            // A key given twice is skipped: the first one read counts.
            _rootKey = twice ? std::string() : name;
            break;
        }
        case Values:
            _entryName = name;
            _entryTwice = !_entriesSeen.insert(name).second;
            break;
        case Entry: _field = name; break;
        default: break;
    }
    return true;
}

void Walk::Field(const std::string* text) {
    std::optional<std::string>* slot = _field == TypeKey ? &_type : _field == ValueKey ? &_value : nullptr;
    // Other fields mean nothing to this version; they are left alone.
    if (!slot) return;
    if (slot->has_value() || !text) {
        _entryMalformed = true;
    } else {
        *slot = *text;
    }
}

void Walk::FinishEntry() {
    if (_entryTwice) {
        _read.Faults.push_back(Quoted(_entryName) + " is given twice; the first counts");
        return;
    }
    if (!_entryMalformed && _type == StringTag && (_value == GrantedWord || _value == DeniedWord)) {
        _read.Answers.emplace(_entryName, _value == GrantedWord);
        return;
    }
    _read.Faults.push_back(Quoted(_entryName) + " is not \"granted\" or \"denied\"");
}

void Walk::Untrusted(std::string fault) {
    _untrusted = true;
    _read.Faults.push_back(std::move(fault));
}

bool Walk::parse_error(std::size_t position, const std::string& token, const nlohmann::json::exception& error) {
    _parseFault = Where(_text, position) + ": " + Reason(error);
    if (error.id == NumberOverflowError) _overflow = Overflow{position, token};
    return false;
}

void Walk::Finish() {
    if (!_parseFault.empty()) _read.Faults.push_back(_parseFault);
    // A text cut short may simply not have reached them.
    if (_complete && !_untrusted) {
        if (!_versionSeen || !_versionIsOne) Untrusted("'version' is missing or not 1");
        if (!_valuesSeen) Untrusted("'values' is missing");
    }
    // Answers of a layout this version does not know are not guessed at.
    if (_untrusted || !_versionIsOne) _read.Answers.clear();
}

// Puts null, padded to the same length so every later position stays where it was, in place of a number too
// large for JSON; false when the token is not where the parser said.
[[nodiscard]] bool ReplaceWithNull(std::string& text, const Overflow& overflow) {
    const std::string& token = overflow.Token;
    constexpr std::string_view null = "null";
    if (token.size() < null.size() || overflow.End < token.size() || overflow.End > text.size()) return false;
    const std::size_t start = overflow.End - token.size();
    if (text.compare(start, token.size(), token) != 0) return false;
    text.replace(start, token.size(), std::string(null) + std::string(token.size() - null.size(), ' '));
    return true;
}

}  // namespace

PermissionsFileRead ParsePermissions(std::string_view original) {
    std::string text(original);
    std::vector<std::string> overflows;
    for (int repairs = 0;; ++repairs) {
        PermissionsFileRead read;
        Walk walk(text, read);
        nlohmann::json::sax_parse(text, &walk);
        const std::optional<Overflow>& overflow = walk.NumberOverflow();
        if (overflow && repairs < MaxOverflowRepairs && ReplaceWithNull(text, *overflow)) {
            overflows.push_back(walk.ParseFault());
            continue;
        }
        walk.Finish();
        read.Faults.insert(read.Faults.begin(), overflows.begin(), overflows.end());
        return read;
    }
}

PermissionsFile::PermissionsFile(std::filesystem::path path, engine::DebugLog& log)
    : _path(std::move(path)), _writer(std::make_unique<engine::FilePreferencesBackend>(_path, log)) {}

PermissionsFile::~PermissionsFile() = default;

PermissionsFileRead PermissionsFile::Read() const {
    const engine::StoredFileRead read = engine::ReadStoredFile(_path, MaxPermissionsFileBytes);
    using Unfitness = engine::StoredFileRead::Unfitness;
    if (read.Missing) return {};
    if (read.OpenError != 0) return {{}, {"it cannot be opened (" + ErrorText(read.OpenError) + ")"}};
    if (read.ReadError != 0) return {{}, {"it cannot be read (" + ErrorText(read.ReadError) + ")"}};
    if (read.Unfit == Unfitness::TooLarge) {
        return {{}, {"it is larger than " + std::to_string(MaxPermissionsFileBytes) + " bytes"}};
    }
    if (read.Unfit != Unfitness::None) return {{}, {"it is not a regular file"}};
    return ParsePermissions(read.Contents);
}

SetAsideResult PermissionsFile::SetAside() const {
    const engine::StoredFileSetAside aside = engine::SetAsideStoredFile(_path, MaxDamagedCopies);
    if (!aside.MovedTo.empty()) return {aside.MovedTo, {}};
    if (aside.Error != 0) return {{}, ErrorText(aside.Error)};
    return {{}, "it has " + std::to_string(MaxDamagedCopies) + " damaged copies already"};
}

bool PermissionsFile::Write(const PermissionAnswers& answers) {
    engine::PreferenceMap values;
    for (const auto& [name, granted] : answers) values.emplace(name, std::string(granted ? GrantedWord : DeniedWord));
    return _writer->Write(values);
}

}  // namespace hush::platform

#include "engine/JsonReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <optional>
#include <streambuf>
#include <utility>
#include <vector>

namespace hush::engine {

namespace {

using Json = nlohmann::json;

// Reads the text in place and tells how far the parser has read, so a fault found in a SAX callback (which is
// given no position) can still be placed.
class TextBuffer final : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());  // only ever read
        setg(begin, begin, begin + text.size());
    }
    [[nodiscard]] std::size_t Consumed() const { return static_cast<std::size_t>(gptr() - eback()); }
    // Where the string that ends just before the read position began: its opening quote, as one that no odd run
    // of backslashes escapes.
    [[nodiscard]] std::size_t StringStart() const {
        const std::size_t closing = Consumed() > 0 ? Consumed() - 1 : 0;
        for (std::size_t at = closing; at-- > 0;) {
            if (eback()[at] != '"') continue;
            std::size_t backslashes = 0;
            while (backslashes < at && eback()[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return at;
        }
        return closing;
    }
};

struct Fault {
    // Byte offset of the character at fault.
    std::size_t Offset = 0;
    std::string Reason;
};

// Builds the document as nlohmann's own DOM parser does, refusing what it would let through: nesting beyond
// MaxJsonDepth (checked before a container is opened, so nothing deeper is ever built) and a repeated key.
class DocumentBuilder {
public:
    explicit DocumentBuilder(const TextBuffer& buffer) : _buffer(buffer) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Put(Json(value)); }
    bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& key) {
        Json& object = *_open.back();
        if (object.contains(key))
            return Fail(_buffer.StringStart() + 1, "key \"" + key + "\" is given twice in one object");
        _slot = &object[key];
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token, const Json::exception& error) {
        if (error.id == 406) {
            // The position is the end of the number; point at its start.
            const std::size_t start = position >= token.size() ? position - token.size() + 1 : position;
            return Fail(start, "number " + token + " is too large (beyond the range of a double)");
        }
        std::string reason = error.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 17: syntax error ..." keeps what follows
        // the position, which the caller gives in its own form.
        if (const auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
        return Fail(position, "not valid JSON: " + reason);
    }

    [[nodiscard]] const std::optional<Fault>& GetFault() const { return _fault; }
    [[nodiscard]] Json TakeDocument() { return std::move(_root); }

private:
    bool Put(Json value) {
        Placed(std::move(value));
        return true;
    }

    Json& Placed(Json value) {
        if (_open.empty()) {
            _root = std::move(value);
            return _root;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return parent.back();
        }
        *_slot = std::move(value);
        return *_slot;
    }

    bool Open(Json container) {
        if (_open.size() >= MaxJsonDepth)
            return Fail(_buffer.Consumed(), "nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
        _open.push_back(&Placed(std::move(container)));
        return true;
    }

    bool Close() {
        _open.pop_back();
        return true;
    }

    bool Fail(std::size_t consumed, std::string reason) {
        _fault = Fault{consumed > 0 ? consumed - 1 : 0, std::move(reason)};
        return false;
    }

    const TextBuffer& _buffer;
    Json _root;
    std::vector<Json*> _open;
    Json* _slot = nullptr;
    std::optional<Fault> _fault;
};

bool IsNumberCharacter(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// One linear pass: every number outside a string that a double cannot hold becomes null. A text that is not JSON
// stays as broken as it was, for the parser to report.
std::string WithOverflowsAsNull(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            result += c;
            if (c == '\\' && i + 1 < text.size()) {
                result += text[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            result += c;
            continue;
        }
        if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) {
            result += c;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsNumberCharacter(text[end])) ++end;
        const std::string token(text.substr(i, end - i));
        result += std::isinf(std::strtod(token.c_str(), nullptr)) ? std::string("null") : token;
        i = end - 1;
    }
    return result;
}

}  // namespace

JsonError::JsonError(std::size_t line, std::size_t column, std::string reason)
    : std::runtime_error(std::to_string(line) + ":" + std::to_string(column) + ": " + reason),
      _line(line),
      _column(column),
      _reason(std::move(reason)) {}

Json ParseJson(std::string_view text, JsonReadOptions options) {
    std::string lenient;
    if (options.OverflowingNumbersAsNull) {
        lenient = WithOverflowsAsNull(text);
        text = lenient;
    }
    TextBuffer buffer(text);
    std::istream in(&buffer);
    DocumentBuilder builder(buffer);
    if (Json::sax_parse(in, &builder)) return builder.TakeDocument();

    Fault fault = builder.GetFault().value_or(Fault{buffer.Consumed(), "not valid JSON"});
    const std::size_t offset = std::min(fault.Offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    throw JsonError(line, column, std::move(fault.Reason));
}

}  // namespace hush::engine

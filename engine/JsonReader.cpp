#include "engine/JsonReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace hush::engine {

namespace {

using Json = nlohmann::json;

// How far the parser has read into the text, so a fault found in a SAX callback (which is given no position) can
// still be placed. The parser reads through TextIterator, which counts as it goes: nlohmann's lexer reads an
// iterator range a character at a time without the virtual call per character of a stream.
class TextBuffer {
public:
    explicit TextBuffer(std::string_view text) : _text(text) {}
    [[nodiscard]] std::size_t Consumed() const { return _consumed; }
    // Where the string that ends just before the read position began: its opening quote, as one that no odd run
    // of backslashes escapes.
    [[nodiscard]] std::size_t StringStart() const {
        const std::size_t closing = Consumed() > 0 ? Consumed() - 1 : 0;
        for (std::size_t at = closing; at-- > 0;) {
            if (_text[at] != '"') continue;
            std::size_t backslashes = 0;
            while (backslashes < at && _text[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return at;
        }
        return closing;
    }

    // A forward iterator over the text that moves the buffer's read position with it.
    class TextIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        TextIterator() = default;
        TextIterator(const char* at, TextBuffer* buffer) : _at(at), _buffer(buffer) {}
        reference operator*() const { return *_at; }
        TextIterator& operator++() {
            ++_at;
            ++_buffer->_consumed;
            return *this;
        }
        TextIterator operator++(int) {
            TextIterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const TextIterator& a, const TextIterator& b) { return a._at == b._at; }

    private:
        const char* _at = nullptr;
        TextBuffer* _buffer = nullptr;
    };
    [[nodiscard]] TextIterator begin() { return {_text.data(), this}; }
    [[nodiscard]] TextIterator end() { return {_text.data() + _text.size(), this}; }

private:
    std::string_view _text;
    std::size_t _consumed = 0;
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
        auto& members = _open.back()->get_ref<Json::object_t&>();
        const auto [slot, added] = members.try_emplace(std::move(key));
        if (!added)
            return Fail(_buffer.StringStart() + 1, "key \"" + slot->first + "\" is given twice in one object");
        _slot = &slot->second;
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
    DocumentBuilder builder(buffer);
    if (Json::sax_parse(buffer.begin(), buffer.end(), &builder)) return builder.TakeDocument();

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

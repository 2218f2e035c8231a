/*
 * Reads JSON into numbers, colours and object references, writes object references back out, and
 * words the errors for values it rejects. Readers check a value's type before converting it and
 * report a mismatch through ThrowFieldError, usually with a short description from DescribeJson.
 * WholeNumberOf and FloatOf return empty instead of throwing, which leaves the wording to their
 * callers. The small SceneObject helpers serve the header's templates, since the header itself
 * only forward-declares that class.
 */
#include "engine/FieldValue.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush::engine {

// Messages start with a verb, as in "expects a string", because the list reader puts "element 2 "
// in front of them.
void ThrowFieldError(const std::string& message) { throw FieldError(message); }

namespace {

constexpr std::size_t DescriptionLength = 40;

// The replace handler matters because callers cut strings by bytes: a split UTF-8 character would
// make the default strict dump throw while an error is being described.
std::string Dumped(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes `value` compactly until `out` passes `limit`: a deep or huge value costs no more than its first few
// characters, and the recursion stops as soon as the text is long enough.
void DescribeInto(const nlohmann::json& value, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    if (value.is_object() || value.is_array()) {
        const bool isObject = value.is_object();
        out += isObject ? '{' : '[';
        bool first = true;
        for (auto each = value.begin(); each != value.end() && out.size() <= limit; ++each) {
            if (!first) out += ',';
            first = false;
            if (isObject) out += Dumped(each.key().substr(0, limit)) + ':';
            DescribeInto(*each, out, limit);
        }
        out += isObject ? '}' : ']';
    } else if (value.is_string()) {
        out += Dumped(value.get_ref<const std::string&>().substr(0, limit));
    } else {
        out += Dumped(value);
    }
}

}  // namespace

std::string DescribeJson(const nlohmann::json& value) {
    std::string text;
    DescribeInto(value, text, DescriptionLength);
    // Exactly 40 characters stay whole; 41 or more become 37 plus "...". A string cut to 40 still
    // gains two quotes when dumped, so it passes the limit and gets its dots.
    if (text.size() > DescriptionLength) text = text.substr(0, DescriptionLength - 3) + "...";
    return std::string(value.type_name()) + " " + text;
}

std::optional<int> WholeNumberOf(const nlohmann::json& value) {
    // An unsigned number beyond the signed range must not wrap round to a negative one.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT32_MAX)) return static_cast<int>(number);
    } else if (value.is_number_integer()) {
        // is_number_integer() is also true for unsigned values, so the unsigned test has to come
        // first.
        const auto number = value.get<std::int64_t>();
        if (number >= INT32_MIN && number <= INT32_MAX) return static_cast<int>(number);
    }
    return std::nullopt;
}

std::optional<float> FloatOf(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double wide = value.get<double>();
    // Negating the comparison also rejects NaN, which compares false with everything; 1e39 fails
    // here before the narrowing cast.
    if (!(std::fabs(wide) <= static_cast<double>(FLT_MAX))) return std::nullopt;
    return static_cast<float>(wide);
}

Component* FindComponentOn(SceneObject& object, bool (*matches)(Component&)) {
    for (const auto& component : object.Components()) {
        // The first match in component order wins, and the object keeps ownership of it.
        if (matches(*component)) return component.get();
    }
    return nullptr;
}

std::string ObjectPathOf(const SceneObject& object) { return object.Path(); }

LifeWatch WatchOf(const SceneObject& object) { return object.Watch(); }

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

}  // namespace

Color FieldTraits<Color>::FromJson(const nlohmann::json& value, const FieldContext&) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            float channels[4] = {0.f, 0.f, 0.f, 1.f};
            bool valid = true;
            // Seven characters give three passes and nine give four, so alpha stays 1 when
            // omitted. "#FF8000" yields 255, 128 and 0, stored as 1, about 0.502 and 0.
            for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
                const int high = HexDigit(text[1 + i * 2]);
                const int low = HexDigit(text[2 + i * 2]);
                valid = valid && high >= 0 && low >= 0;
                if (valid) channels[i] = static_cast<float>(high * 16 + low) / 255.f;
            }
            if (valid) return {channels[0], channels[1], channels[2], channels[3]};
        }
        // Reached by a wrong length, a missing '#' and a bad digit alike.
        ThrowFieldError("expects \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + DescribeJson(value));
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        ThrowFieldError("expects [r, g, b, a] with channels from 0 to 1, got " + DescribeJson(value));
    float channels[4] = {0.f, 0.f, 0.f, 1.f};
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) ThrowFieldError("expects numbers only, got " + DescribeJson(value[i]));
        channels[i] = value[i].get<float>();
        if (channels[i] < 0.f || channels[i] > 1.f)
            ThrowFieldError("has a channel of " + value[i].dump() + ", channels run from 0 to 1");
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Handle<SceneObject> FieldTraits<Handle<SceneObject>>::FromJson(const nlohmann::json& value,
                                                               const FieldContext& context) {
    if (value.is_null()) return {};
    if (!value.is_string()) ThrowFieldError("expects an object id, got " + DescribeJson(value));
    SceneObject* object = context.FindObject(value.get<std::string>());
    if (!object) ThrowFieldError("references object '" + value.get<std::string>() + "', which does not exist");
    return object->GetHandle();
}

nlohmann::json FieldTraits<Handle<SceneObject>>::ToJson(const Handle<SceneObject>& value) {
    // A handle that yields no object is written as null, which FromJson reads back as an empty
    // handle.
    if (SceneObject* target = value.Get()) return target->Path();
    return nullptr;
}

}  // namespace hush::engine

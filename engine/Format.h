#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

// Number-to-text conversion as the game's texts expect it, always with "." as the decimal separator and ","
// between thousands, whatever the device's locale.
//
// Every float or double is first rounded to 7 (float) or 15 (double) significant decimal digits, halves away
// from zero; a format that asks for fewer decimals then rounds that decimal string again, halves away from zero.
// So 2.675 with "F2" is "2.68" and 1.005f with "F2" is "1.01". Ints are exact. A value that rounds to zero
// never prints a minus sign. NaN prints "NaN", infinities "Infinity" and "-Infinity", whatever the format.
namespace hush::engine::Format {

// Default text: 7 (float) or 15 (double) significant digits, trailing zeros removed. Scientific "1.5E+08" /
// "1E-05" (at least two exponent digits) once the decimal exponent of the rounded value is at least the digit
// count, or below -4: 1e8f -> "1E+08", 1e-5f -> "1E-05", 0.0001f -> "0.0001".
[[nodiscard]] std::string ToString(float value);
[[nodiscard]] std::string ToString(double value);
[[nodiscard]] std::string ToString(int value);

// Formats:
//   ""             the default text above.
//   "F<n>"         fixed, n decimals (0..99, 2 when omitted): "F2" -> "3.14".
//   "N<n>"         as "F<n>" with "," between thousands: "N2" -> "1,234.57".
//   "G" / "G<n>"   the default text; with n (1..99) it keeps at most n significant digits, never more than 7 / 15 / 10
//                  (float / double / int).
//   anything else  a custom pattern:
//                    '0'  a digit that is always printed; "00" pads to two integer digits.
//                    '#'  a digit printed only when significant; "#" prints nothing for a value that rounds to 0.
//                    '.'  the decimal point, printed only when a decimal digit follows it: "0.#" on 2 -> "2".
//                    ','  between integer digits: thousands separators ("#,##0"); directly before the point or
//                         at the end of the integer digits: divides by 1000 per comma ("0,," on 1234567 -> "1").
//                  Integer digits beyond the pattern's go in front ("00" on 123 -> "123"). Every other character,
//                  ';', '%', 'E', quotes and '\' included, is copied as it is; there are no sections.
// Any other letter with at most two digits after it (e.g. "X2", "P", "D3") prints the default text.
[[nodiscard]] std::string FormatNumber(float value, std::string_view format);
[[nodiscard]] std::string FormatNumber(double value, std::string_view format);
[[nodiscard]] std::string FormatNumber(int value, std::string_view format);
// A point or direction as log lines show it: "(1.00, -2.50, 3.00)", each axis "F2".
[[nodiscard]] std::string ToString(glm::vec3 value);

// One argument of Compose. Only int, float, double and text convert to it; other arithmetic types must be cast
// first (they are ambiguous on purpose), and bool and char are refused so they never print as numbers.
// A text argument only refers to the caller's characters, so a FormatArg must not outlive its source.
class FormatArg {
public:
    FormatArg(int value) : _kind(Kind::Int), _int(value) {}
    FormatArg(float value) : _kind(Kind::Float), _float(value) {}
    FormatArg(double value) : _kind(Kind::Double), _double(value) {}
    FormatArg(std::string_view text) : _kind(Kind::Text), _text(text) {}
    FormatArg(const std::string& text) : _kind(Kind::Text), _text(text) {}
    FormatArg(const char* text) : _kind(Kind::Text), _text(text) {}
    FormatArg(bool) = delete;
    FormatArg(char) = delete;

    // A text ignores the format.
    [[nodiscard]] std::string Formatted(std::string_view format) const;
    // The same text appended to `text`; allocates only when `text` must grow.
    void AppendTo(std::string& text, std::string_view format) const;
    // Whether a text argument's characters lie inside `text`'s (so `text` cannot be rewritten while it is read).
    [[nodiscard]] bool RefersTo(const std::string& text) const;

private:
    // The formatter's writer, which appends an argument to its own buffer.
    friend struct FormatArgAccess;

    enum class Kind { Int, Float, Double, Text };

    Kind _kind;
    int _int = 0;
    float _float = 0.0f;
    double _double = 0.0;
    std::string_view _text;
};

// Composite formatting: "{index[,width][:format]}" is replaced by argument index in the given format (see
// FormatNumber); a positive width pads on the left with spaces, a negative one on the right. "{{" and "}}" print
// a single brace. Spaces are allowed after the index and around the width.
// The format of an item ends at its first '}'. Width is counted in bytes.
// Nothing fails: a '{' that does not open a valid item (index out of range, no closing '}', text that does not
// parse) is printed as a plain character and the scan goes on after it, so "{5}" with two arguments, "{0" and
// "{x}" print as they are; a lone '}' prints as it is too.
[[nodiscard]] std::string ComposeArgs(std::string_view pattern, std::span<const FormatArg> args);
// The same, written into `text` in place of what it held, reusing its capacity: a caller that keeps `text`
// from frame to frame allocates nothing once it is long enough. The pattern or a text argument may be `text`
// itself (or a part of it).
void ComposeArgsInto(std::string& text, std::string_view pattern, std::span<const FormatArg> args);

// Compose("{0:00}:{1:00}", minutes, seconds) -> "01:05".
template <class... Args>
[[nodiscard]] std::string Compose(std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return ComposeArgs(pattern, list);
}

// ComposeInto(label, "{0:0.0} ms", msec) rewrites `label` in place (see ComposeArgsInto).
template <class... Args>
void ComposeInto(std::string& text, std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    ComposeArgsInto(text, pattern, list);
}

}  // namespace hush::engine::Format

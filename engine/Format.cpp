#include "engine/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

namespace hush::engine::Format {

namespace {

constexpr int FloatDigits = 7;
constexpr int DoubleDigits = 15;
// Enough for every int, so ints never round and never go scientific by default.
constexpr int IntDigits = 10;
// The exact decimal expansion of any double has at most 767 significant digits.
constexpr int ExactDoubleDigits = 767;
constexpr int DefaultDecimals = 2;
// Digits a number ever holds: 15 significant ones (10 for an int) and the one more that decides their rounding.
constexpr int MaxDigits = DoubleDigits + 1;
// Digits past the kept ones that tell a value near a half from the half itself, but for values within
// 10^-25 of it (relative), which only the exact expansion can tell apart.
constexpr int NearHalfDigits = 25;

// (Negative ? -1 : 1) * 0.Digits * 10^Scale. Digits has no trailing zeros and is empty for zero, which is never
// negative. Held in place, so formatting a number allocates nothing.
struct DecimalNumber {
    bool Negative = false;
    std::array<char, MaxDigits> Digits{};
    int Count = 0;
    int Scale = 0;
};

void TrimTrailingZeros(DecimalNumber& number) {
    while (number.Count > 0 && number.Digits[static_cast<std::size_t>(number.Count - 1)] == '0') --number.Count;
    if (number.Count == 0) {
        number.Negative = false;
        number.Scale = 0;
    }
}

// Keeps the first `keep` digits, adding one to the last kept place when `up` (a carry may add a digit in front).
void Truncate(DecimalNumber& number, int keep, bool up) {
    number.Count = std::max(keep, 0);
    if (up) {
        while (number.Count > 0 && number.Digits[static_cast<std::size_t>(number.Count - 1)] == '9') --number.Count;
        if (number.Count == 0) {
            number.Digits[0] = '1';
            number.Count = 1;
            ++number.Scale;
        } else {
            ++number.Digits[static_cast<std::size_t>(number.Count - 1)];
        }
    }
    TrimTrailingZeros(number);
}

// Keeps the first `keep` digits, halves away from zero. keep <= 0 rounds at or above the leading digit.
void RoundAt(DecimalNumber& number, int keep) {
    if (keep >= number.Count) return;
    Truncate(number, keep, keep >= 0 && number.Digits[static_cast<std::size_t>(keep)] >= '5');
}

// The first `count` significant digits of a finite, positive magnitude, correctly rounded, into `digits`;
// returns the decimal exponent of the first.
int SignificantDigits(double magnitude, int count, char* digits) {
    // "d.ddd...e-324" at most.
    std::array<char, ExactDoubleDigits + 16> buffer;
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, count - 1);
    const char* at = buffer.data();
    digits[0] = *at++;
    if (count > 1) {
        ++at;  // the point
        std::copy(at, at + count - 1, digits + 1);
        at += count - 1;
    }
    ++at;  // 'e'
    if (*at == '+') ++at;
    int exponent = 0;
    std::from_chars(at, written.ptr, exponent);
    return exponent;
}

// Whether the magnitude, whose first keep + 1 correctly rounded digits end in a 5, lies at or above the half
// between its two neighbours at `keep` significant digits.
bool AtOrAboveHalf(double magnitude, int keep) {
    std::array<char, MaxDigits + NearHalfDigits> near;
    SignificantDigits(magnitude, keep + NearHalfDigits, near.data());
    const auto half = static_cast<std::size_t>(keep);
    if (near[half] != '5') return near[half] > '5';
    for (std::size_t i = half + 1; i < static_cast<std::size_t>(keep + NearHalfDigits); ++i) {
        if (near[i] != '0') return true;
    }
    // Within a hair of the half: every digit of the exact binary value decides, so true halves go up.
    std::array<char, ExactDoubleDigits> exact;
    SignificantDigits(magnitude, ExactDoubleDigits, exact.data());
    if (exact[half] != '5') return exact[half] > '5';
    return true;
}

// The exact binary value rounded to `significantDigits`, halves away from zero: the correctly rounded digits
// one place further tell the rounding, except when that place reads 5.
DecimalNumber ToDecimal(double value, int significantDigits) {
    DecimalNumber number;
    if (value == 0.0) return number;
    const double magnitude = std::fabs(value);
    number.Negative = std::signbit(value);
    number.Scale = SignificantDigits(magnitude, significantDigits + 1, number.Digits.data()) + 1;
    const char decider = number.Digits[static_cast<std::size_t>(significantDigits)];
    const bool up = decider == '5' ? AtOrAboveHalf(magnitude, significantDigits) : decider > '5';
    Truncate(number, significantDigits, up);
    return number;
}

// Powers of ten that a double holds exactly.
constexpr std::array<double, 16> PowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// A float's 24-bit mantissa times 5^12 stays within a double's 53 bits, so a float scaled by up to 10^12 is
// exact, and so are its integer part and the rest.
constexpr int ExactFloatScale = 12;

// A float from 10^-6 up to 10^7 rounded to seven significant digits with plain arithmetic: the scaled value's
// integer part holds the digits and the exact rest decides the rounding. False for any other value.
bool FloatToDecimal(float value, DecimalNumber& number) {
    static_assert(FloatDigits + 1 < static_cast<int>(PowersOfTen.size()));
    const double magnitude = std::fabs(static_cast<double>(value));
    if (!(magnitude > 0.0)) return false;
    // The magnitude lies in [2^e, 2^(e+1)) (a normal float; subnormals are far below the range): its decimal
    // exponent is floor(e log10 2) or the next one.
    const int binaryExponent = static_cast<int>((std::bit_cast<std::uint32_t>(value) >> 23) & 0xFFu) - 127;
    // floor(e log10 2) as 78913 / 2^18 ~ log10 2, exact for every float exponent (the shift floors negatives).
    const int decimalExponent = (binaryExponent * 78913) >> 18;
    int scale = FloatDigits - 1 - decimalExponent;
    if (scale < 0 || scale > ExactFloatScale) return false;
    double scaled = magnitude * PowersOfTen[static_cast<std::size_t>(scale)];
    if (scaled >= PowersOfTen[FloatDigits]) {
        if (--scale < 0) return false;
        scaled = magnitude * PowersOfTen[static_cast<std::size_t>(scale)];
    }
    auto digits = static_cast<std::uint32_t>(scaled);
    const bool up = scaled - static_cast<double>(digits) >= 0.5;
    for (int index = FloatDigits - 1; index >= 0; --index) {
        number.Digits[static_cast<std::size_t>(index)] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    number.Negative = std::signbit(value);
    number.Scale = FloatDigits - scale;
    Truncate(number, FloatDigits, up);
    return true;
}

DecimalNumber ToDecimal(float value) {
    DecimalNumber number;
    if (!FloatToDecimal(value, number)) number = ToDecimal(static_cast<double>(value), FloatDigits);
    return number;
}

DecimalNumber ToDecimal(int value) {
    DecimalNumber number;
    const std::int64_t wide = value;
    const std::int64_t magnitude = wide < 0 ? -wide : wide;
    const auto written = std::to_chars(number.Digits.data(), number.Digits.data() + number.Digits.size(), magnitude);
    number.Count = static_cast<int>(written.ptr - number.Digits.data());
    number.Scale = number.Count;
    number.Negative = value < 0;
    TrimTrailingZeros(number);
    return number;
}

// Collects the characters of one number in a small buffer and hands them to the text in pieces, so each one
// costs a store rather than a string's bookkeeping.
class Out {
public:
    explicit Out(std::string& text) : _text(text) {}
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    ~Out() { Flush(); }

    void Put(char c) {
        if (_used == _buffer.size()) Flush();
        _buffer[_used++] = c;
    }
    void Put(std::string_view part) {
        if (part.size() > _buffer.size() - _used) {
            Flush();
            _text.append(part);
            return;
        }
        std::copy(part.begin(), part.end(), _buffer.begin() + static_cast<std::ptrdiff_t>(_used));
        _used += part.size();
    }
    void Put(std::size_t count, char c) {
        Flush();
        _text.append(count, c);
    }
    // Characters written so far, the text's own included.
    [[nodiscard]] std::size_t Size() const { return _text.size() + _used; }
    // `count` spaces at position `at` (at most Size()).
    void InsertSpaces(std::size_t at, std::size_t count) {
        Flush();
        _text.insert(at, count, ' ');
    }

private:
    void Flush() {
        _text.append(_buffer.data(), _used);
        _used = 0;
    }

    std::string& _text;
    std::array<char, 64> _buffer;
    std::size_t _used = 0;
};

// Digit at `index` of the 0.ddd form; positions outside the stored digits are zeros.
char DigitAt(const DecimalNumber& number, int index) {
    if (index < 0 || index >= number.Count) return '0';
    return number.Digits[static_cast<std::size_t>(index)];
}

void AppendDigits(Out& text, const DecimalNumber& number, int from, int to) {
    for (int index = from; index < to; ++index) text.Put(DigitAt(number, index));
}

// The integer digits (at least one), with "," between thousands when asked.
void AppendInteger(Out& text, const DecimalNumber& number, bool thousands) {
    if (number.Scale <= 0) {
        text.Put('0');
        return;
    }
    for (int index = 0; index < number.Scale; ++index) {
        text.Put(DigitAt(number, index));
        const int remaining = number.Scale - index - 1;
        if (thousands && remaining > 0 && remaining % 3 == 0) text.Put(',');
    }
}

void General(Out& text, DecimalNumber number, int precision) {
    RoundAt(number, precision);
    if (number.Count == 0) {
        text.Put('0');
        return;
    }
    if (number.Negative) text.Put('-');
    const int exponent = number.Scale - 1;
    if (exponent >= precision || exponent < -4) {
        text.Put(number.Digits[0]);
        if (number.Count > 1) {
            text.Put('.');
            AppendDigits(text, number, 1, number.Count);
        }
        text.Put(exponent < 0 ? "E-" : "E+");
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) text.Put('0');
        std::array<char, 8> digits;
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
        text.Put(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
    } else if (number.Scale > 0) {
        AppendDigits(text, number, 0, number.Scale);
        if (number.Count > number.Scale) {
            text.Put('.');
            AppendDigits(text, number, number.Scale, number.Count);
        }
    } else {
        text.Put("0.");
        text.Put(static_cast<std::size_t>(-number.Scale), '0');
        AppendDigits(text, number, 0, number.Count);
    }
}

void Fixed(Out& text, DecimalNumber number, int decimals, bool thousands) {
    RoundAt(number, number.Scale + decimals);
    if (number.Negative) text.Put('-');
    AppendInteger(text, number, thousands);
    if (decimals > 0) {
        text.Put('.');
        AppendDigits(text, number, number.Scale, number.Scale + decimals);
    }
}

void Custom(Out& text, DecimalNumber number, std::string_view format) {
    // Placeholders are counted over the whole pattern; the first '.' splits them into integer and decimal ones.
    int placeholders = 0;
    int pointAt = -1;
    int firstZero = -1;
    int afterLastZero = 0;
    int commaAt = -1;
    int commaRun = 0;
    bool thousands = false;
    for (const char c : format) {
        switch (c) {
            case '#':
                ++placeholders;
                break;
            case '0':
                if (firstZero < 0) firstZero = placeholders;
                afterLastZero = ++placeholders;
                break;
            case '.':
                if (pointAt < 0) pointAt = placeholders;
                break;
            case ',':
                // Only commas after the first integer digit count; a run of them with no digit in between
                // acts as one position.
                if (placeholders > 0 && pointAt < 0) {
                    if (commaAt == placeholders) {
                        ++commaRun;
                    } else {
                        if (commaAt >= 0) thousands = true;
                        commaAt = placeholders;
                        commaRun = 1;
                    }
                }
                break;
            default:
                break;
        }
    }
    const int integerPlaces = pointAt < 0 ? placeholders : pointAt;
    const int decimalPlaces = placeholders - integerPlaces;
    int thousandsDivisions = 0;
    if (commaAt >= 0) {
        if (commaAt == integerPlaces) {
            thousandsDivisions = commaRun;
        } else {
            thousands = true;
        }
    }
    const int minIntegerDigits = firstZero >= 0 && firstZero < integerPlaces ? integerPlaces - firstZero : 0;
    const int minDecimalDigits = std::max(afterLastZero - integerPlaces, 0);

    if (number.Count > 0) number.Scale -= 3 * thousandsDivisions;
    RoundAt(number, number.Scale + decimalPlaces);

    // The integer digits are the number's own, after as many leading zeros as make up the pattern's minimum.
    const int ownIntegerDigits = std::max(number.Scale, 0);
    const int padding = std::max(minIntegerDigits - ownIntegerDigits, 0);
    const int integerCount = ownIntegerDigits + padding;
    const int significantDecimals = std::clamp(number.Count - number.Scale, 0, decimalPlaces);
    const int shownDecimals = std::max(significantDecimals, minDecimalDigits);

    if (number.Negative) text.Put('-');
    int nextInteger = 0;
    // Emits every integer digit not yet printed whose place (1 = units) is at least `place`, so the digits the
    // pattern has no room for come out at its first placeholder.
    const auto emitIntegerDown = [&](int place) {
        while (nextInteger < integerCount && integerCount - nextInteger >= place) {
            const int digitPlace = integerCount - nextInteger;
            text.Put(nextInteger < padding ? '0' : DigitAt(number, nextInteger - padding));
            ++nextInteger;
            if (thousands && digitPlace > 1 && (digitPlace - 1) % 3 == 0) text.Put(',');
        }
    };
    int integerSeen = 0;
    int decimalSeen = 0;
    bool pointSeen = false;
    for (const char c : format) {
        switch (c) {
            case '#':
            case '0':
                if (!pointSeen) {
                    emitIntegerDown(integerPlaces - integerSeen++);
                } else if (decimalSeen < shownDecimals) {
                    text.Put(DigitAt(number, number.Scale + decimalSeen++));
                }
                break;
            case '.':
                if (!pointSeen) {
                    pointSeen = true;
                    emitIntegerDown(1);
                    if (shownDecimals > 0) text.Put('.');
                }
                break;
            case ',':
                break;
            default:
                text.Put(c);
                break;
        }
    }
}

struct StandardFormat {
    char Letter;
    int Precision;  // -1 when the format gives none
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A letter and at most two digits; anything else is a custom pattern.
std::optional<StandardFormat> ParseStandard(std::string_view format) {
    if (format.empty() || format.size() > 3) return std::nullopt;
    const char letter = format[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
    int precision = -1;
    for (const char c : format.substr(1)) {
        if (!IsDigit(c)) return std::nullopt;
        precision = std::max(precision, 0) * 10 + (c - '0');
    }
    const char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
    return StandardFormat{upper, precision};
}

// `number` is already rounded to `significantDigits`.
void AppendDecimal(Out& text, const DecimalNumber& number, int significantDigits, std::string_view format) {
    if (format.empty()) return General(text, number, significantDigits);
    const std::optional<StandardFormat> standard = ParseStandard(format);
    if (!standard) return Custom(text, number, format);
    const int decimals = standard->Precision < 0 ? DefaultDecimals : standard->Precision;
    switch (standard->Letter) {
        case 'F':
            return Fixed(text, number, decimals, false);
        case 'N':
            return Fixed(text, number, decimals, true);
        case 'G':
            return General(
                text, number,
                standard->Precision <= 0 ? significantDigits : std::min(standard->Precision, significantDigits));
        default:
            return General(text, number, significantDigits);
    }
}

template <class Floating>
void AppendFloating(Out& text, Floating value, int significantDigits, std::string_view format) {
    if (std::isnan(value)) {
        text.Put("NaN");
    } else if (std::isinf(value)) {
        text.Put(value < 0 ? "-Infinity" : "Infinity");
    } else if constexpr (std::is_same_v<Floating, float>) {
        AppendDecimal(text, ToDecimal(value), significantDigits, format);
    } else {
        AppendDecimal(text, ToDecimal(value, significantDigits), significantDigits, format);
    }
}

// Reads a run of digits starting at `at`; nullopt when there is none or it reaches `limit`.
std::optional<int> ReadNumber(std::string_view text, std::size_t& at, int limit) {
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    int number = 0;
    while (at < text.size() && IsDigit(text[at])) {
        number = number * 10 + (text[at++] - '0');
        if (number >= limit) return std::nullopt;
    }
    return number;
}

void SkipSpaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
}

// "0", "00", "000" ...: the pattern of a clock's or a counter's fields.
bool IsZeroPadding(std::string_view format) {
    return !format.empty() && std::all_of(format.begin(), format.end(), [](char c) { return c == '0'; });
}

// An int in a pattern of zeros only, as Custom writes it (a sign, then the digits padded with zeros to the
// pattern's length), without the pattern's analysis: the text a clock rewrites on every step.
void AppendZeroPadded(Out& text, int value, std::size_t width) {
    const std::int64_t wide = value;
    std::array<char, 16> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), wide < 0 ? -wide : wide);
    // Zero has no digits of its own: the padding alone prints it.
    const std::size_t count = value == 0 ? 0 : static_cast<std::size_t>(written.ptr - digits.data());
    if (value < 0) text.Put('-');
    for (std::size_t pad = count; pad < width; ++pad) text.Put('0');
    text.Put(std::string_view(digits.data(), count));
}

}  // namespace

// Appends an argument in the given format to a writer.
struct FormatArgAccess {
    static void Append(Out& text, const FormatArg& arg, std::string_view format) {
        switch (arg._kind) {
            case FormatArg::Kind::Int:
                if (IsZeroPadding(format)) return AppendZeroPadded(text, arg._int, format.size());
                return AppendDecimal(text, ToDecimal(arg._int), IntDigits, format);
            case FormatArg::Kind::Float:
                return AppendFloating(text, arg._float, FloatDigits, format);
            case FormatArg::Kind::Double:
                return AppendFloating(text, arg._double, DoubleDigits, format);
            case FormatArg::Kind::Text:
                return text.Put(arg._text);
        }
    }
};

namespace {

// `item` is the text between '{' and '}'. Appends the item and returns true, or appends nothing and returns
// false when it is not a valid item for these arguments.
bool AppendItem(Out& text, std::string_view item, std::span<const FormatArg> args) {
    // Wider than any line of text the game shows; keeps a typo from allocating gigabytes.
    constexpr int MaxWidth = 100000;
    std::size_t at = 0;
    const std::optional<int> index = ReadNumber(item, at, MaxWidth);
    if (!index || static_cast<std::size_t>(*index) >= args.size()) return false;
    SkipSpaces(item, at);
    int width = 0;
    if (at < item.size() && item[at] == ',') {
        ++at;
        SkipSpaces(item, at);
        const bool left = at < item.size() && item[at] == '-';
        if (left) ++at;
        const std::optional<int> magnitude = ReadNumber(item, at, MaxWidth);
        if (!magnitude) return false;
        width = left ? -*magnitude : *magnitude;
        SkipSpaces(item, at);
    }
    std::string_view format;
    if (at < item.size()) {
        if (item[at] != ':') return false;
        format = item.substr(at + 1);
    }
    const std::size_t start = text.Size();
    FormatArgAccess::Append(text, args[static_cast<std::size_t>(*index)], format);
    const std::size_t length = text.Size() - start;
    const std::size_t padding = static_cast<std::size_t>(std::abs(width));
    if (length < padding) {
        if (width > 0) {
            text.InsertSpaces(start, padding - length);
        } else {
            text.Put(padding - length, ' ');
        }
    }
    return true;
}

void AppendComposed(Out& text, std::string_view pattern, std::span<const FormatArg> args) {
    std::size_t at = 0;
    while (at < pattern.size()) {
        // Plain text up to the next brace.
        std::size_t brace = at;
        while (brace < pattern.size() && pattern[brace] != '{' && pattern[brace] != '}') ++brace;
        text.Put(pattern.substr(at, brace - at));
        at = brace;
        if (at == pattern.size()) return;
        const char c = pattern[at];
        const bool doubled = at + 1 < pattern.size() && pattern[at + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            text.Put(c);
            at += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = pattern.find('}', at + 1);
            if (close != std::string_view::npos && AppendItem(text, pattern.substr(at + 1, close - at - 1), args)) {
                at = close + 1;
                continue;
            }
        }
        text.Put(c);
        ++at;
    }
}

bool Overlaps(std::string_view part, const std::string& text) {
    const std::less<const char*> before;
    return before(part.data(), text.data() + text.size()) && before(text.data(), part.data() + part.size());
}

}  // namespace

std::string ToString(float value) { return FormatNumber(value, {}); }
std::string ToString(double value) { return FormatNumber(value, {}); }
std::string ToString(int value) { return FormatNumber(value, {}); }

std::string FormatNumber(float value, std::string_view format) { return FormatArg(value).Formatted(format); }

std::string FormatNumber(double value, std::string_view format) { return FormatArg(value).Formatted(format); }

std::string ToString(glm::vec3 value) {
    return "(" + FormatNumber(value.x, "F2") + ", " + FormatNumber(value.y, "F2") + ", " + FormatNumber(value.z, "F2") +
           ")";
}

std::string FormatNumber(int value, std::string_view format) { return FormatArg(value).Formatted(format); }

std::string FormatArg::Formatted(std::string_view format) const {
    std::string text;
    AppendTo(text, format);
    return text;
}

void FormatArg::AppendTo(std::string& text, std::string_view format) const {
    Out out(text);
    FormatArgAccess::Append(out, *this, format);
}

bool FormatArg::RefersTo(const std::string& text) const { return _kind == Kind::Text && Overlaps(_text, text); }

std::string ComposeArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string text;
    {
        Out out(text);
        AppendComposed(out, pattern, args);
    }
    return text;
}

void ComposeArgsInto(std::string& text, std::string_view pattern, std::span<const FormatArg> args) {
    const bool readsItself =
        Overlaps(pattern, text) ||
        std::any_of(args.begin(), args.end(), [&](const FormatArg& arg) { return arg.RefersTo(text); });
    if (readsItself) {
        text = ComposeArgs(pattern, args);
        return;
    }
    text.clear();
    Out out(text);
    AppendComposed(out, pattern, args);
}

}  // namespace hush::engine::Format

#include "engine/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace hush::engine::Format {

namespace {

constexpr int FloatDigits = 7;
constexpr int DoubleDigits = 15;
// Enough for every int, so ints never round and never go scientific by default.
constexpr int IntDigits = 10;
// The exact decimal expansion of any double has at most 767 significant digits.
constexpr int ExactDoubleDigits = 767;
constexpr int DefaultDecimals = 2;

// (Negative ? -1 : 1) * 0.Digits * 10^Scale. Digits has no trailing zeros and is empty for zero, which is never
// negative.
struct DecimalNumber {
    bool Negative = false;
    std::string Digits;
    int Scale = 0;
};

void TrimTrailingZeros(DecimalNumber& number) {
    while (!number.Digits.empty() && number.Digits.back() == '0') number.Digits.pop_back();
    if (number.Digits.empty()) {
        number.Negative = false;
        number.Scale = 0;
    }
}

// Keeps the first `keep` digits, halves away from zero. keep <= 0 rounds at or above the leading digit.
void RoundAt(DecimalNumber& number, int keep) {
    std::string& digits = number.Digits;
    if (keep >= static_cast<int>(digits.size())) return;
    const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(std::max(keep, 0)));
    if (up) {
        while (!digits.empty() && digits.back() == '9') digits.pop_back();
        if (digits.empty()) {
            digits = "1";
            ++number.Scale;
        } else {
            ++digits.back();
        }
    }
    TrimTrailingZeros(number);
}

// The exact value of a finite double, every digit of it, so the later roundings see true halves.
DecimalNumber ExactDecimal(double value) {
    DecimalNumber number;
    if (value == 0.0) return number;
    // "d.ddd...e-324" at most.
    std::array<char, ExactDoubleDigits + 16> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::scientific, ExactDoubleDigits - 1);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t exponentAt = text.find('e');
    number.Digits.push_back(text[0]);
    if (exponentAt > 2) number.Digits.append(text.substr(2, exponentAt - 2));
    std::size_t exponentDigitsAt = exponentAt + 1;
    if (text[exponentDigitsAt] == '+') ++exponentDigitsAt;
    int exponent = 0;
    std::from_chars(text.data() + exponentDigitsAt, text.data() + text.size(), exponent);
    number.Scale = exponent + 1;
    number.Negative = std::signbit(value);
    TrimTrailingZeros(number);
    return number;
}

DecimalNumber ToDecimal(double value, int significantDigits) {
    DecimalNumber number = ExactDecimal(value);
    RoundAt(number, significantDigits);
    return number;
}

DecimalNumber ToDecimal(int value) {
    DecimalNumber number;
    const std::int64_t wide = value;
    const std::int64_t magnitude = wide < 0 ? -wide : wide;
    std::array<char, 24> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    number.Digits.assign(buffer.data(), written.ptr);
    number.Scale = static_cast<int>(number.Digits.size());
    number.Negative = value < 0;
    TrimTrailingZeros(number);
    return number;
}

// Digit at `index` of the 0.ddd form; positions outside the stored digits are zeros.
char DigitAt(const DecimalNumber& number, int index) {
    if (index < 0 || index >= static_cast<int>(number.Digits.size())) return '0';
    return number.Digits[static_cast<std::size_t>(index)];
}

std::string IntegerDigits(const DecimalNumber& number) {
    std::string digits;
    for (int index = 0; index < number.Scale; ++index) digits.push_back(DigitAt(number, index));
    return digits;
}

std::string WithThousands(const std::string& integer) {
    std::string grouped;
    for (std::size_t index = 0; index < integer.size(); ++index) {
        grouped.push_back(integer[index]);
        const std::size_t remaining = integer.size() - index - 1;
        if (remaining > 0 && remaining % 3 == 0) grouped.push_back(',');
    }
    return grouped;
}

std::string General(DecimalNumber number, int precision) {
    RoundAt(number, precision);
    if (number.Digits.empty()) return "0";
    const std::string& digits = number.Digits;
    const int digitCount = static_cast<int>(digits.size());
    std::string text = number.Negative ? "-" : "";
    const int exponent = number.Scale - 1;
    if (exponent >= precision || exponent < -4) {
        text.push_back(digits[0]);
        if (digitCount > 1) text.append(".").append(digits, 1);
        text.append(exponent < 0 ? "E-" : "E+");
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) text.push_back('0');
        text.append(std::to_string(magnitude));
    } else if (number.Scale > 0) {
        text.append(IntegerDigits(number));
        if (digitCount > number.Scale) text.append(".").append(digits, static_cast<std::size_t>(number.Scale));
    } else {
        text.append("0.").append(static_cast<std::size_t>(-number.Scale), '0').append(digits);
    }
    return text;
}

std::string Fixed(DecimalNumber number, int decimals, bool thousands) {
    RoundAt(number, number.Scale + decimals);
    std::string integer = number.Scale > 0 ? IntegerDigits(number) : "0";
    std::string text = number.Negative ? "-" : "";
    text.append(thousands ? WithThousands(integer) : integer);
    if (decimals > 0) {
        text.push_back('.');
        for (int index = 0; index < decimals; ++index) text.push_back(DigitAt(number, number.Scale + index));
    }
    return text;
}

std::string Custom(DecimalNumber number, std::string_view format) {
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

    if (!number.Digits.empty()) number.Scale -= 3 * thousandsDivisions;
    RoundAt(number, number.Scale + decimalPlaces);

    std::string integer = IntegerDigits(number);
    if (static_cast<int>(integer.size()) < minIntegerDigits) {
        integer.insert(0, static_cast<std::size_t>(minIntegerDigits) - integer.size(), '0');
    }
    const int significantDecimals = std::clamp(static_cast<int>(number.Digits.size()) - number.Scale, 0, decimalPlaces);
    const int shownDecimals = std::max(significantDecimals, minDecimalDigits);

    std::string text = number.Negative ? "-" : "";
    std::size_t nextInteger = 0;
    // Emits every integer digit not yet printed whose place (1 = units) is at least `place`, so the digits the
    // pattern has no room for come out at its first placeholder.
    const auto emitIntegerDown = [&](int place) {
        while (nextInteger < integer.size() && static_cast<int>(integer.size() - nextInteger) >= place) {
            const std::size_t digitPlace = integer.size() - nextInteger;
            text.push_back(integer[nextInteger++]);
            if (thousands && digitPlace > 1 && (digitPlace - 1) % 3 == 0) text.push_back(',');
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
                    text.push_back(DigitAt(number, number.Scale + decimalSeen++));
                }
                break;
            case '.':
                if (!pointSeen) {
                    pointSeen = true;
                    emitIntegerDown(1);
                    if (shownDecimals > 0) text.push_back('.');
                }
                break;
            case ',':
                break;
            default:
                text.push_back(c);
                break;
        }
    }
    return text;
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
std::string FormatDecimal(const DecimalNumber& number, int significantDigits, std::string_view format) {
    if (format.empty()) return General(number, significantDigits);
    const std::optional<StandardFormat> standard = ParseStandard(format);
    if (!standard) return Custom(number, format);
    const int decimals = standard->Precision < 0 ? DefaultDecimals : standard->Precision;
    switch (standard->Letter) {
        case 'F':
            return Fixed(number, decimals, false);
        case 'N':
            return Fixed(number, decimals, true);
        case 'G':
            return General(number, standard->Precision <= 0 ? significantDigits
                                                            : std::min(standard->Precision, significantDigits));
        default:
            return General(number, significantDigits);
    }
}

std::optional<std::string> NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

std::string FormatFloating(double value, int significantDigits, std::string_view format) {
    if (std::optional<std::string> text = NonFiniteText(value)) return *text;
    return FormatDecimal(ToDecimal(value, significantDigits), significantDigits, format);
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

// `item` is the text between '{' and '}'. nullopt when it is not a valid item for these arguments.
std::optional<std::string> FormatItem(std::string_view item, std::span<const FormatArg> args) {
    // Wider than any line of text the game shows; keeps a typo from allocating gigabytes.
    constexpr int MaxWidth = 100000;
    std::size_t at = 0;
    const std::optional<int> index = ReadNumber(item, at, MaxWidth);
    if (!index || static_cast<std::size_t>(*index) >= args.size()) return std::nullopt;
    SkipSpaces(item, at);
    int width = 0;
    if (at < item.size() && item[at] == ',') {
        ++at;
        SkipSpaces(item, at);
        const bool left = at < item.size() && item[at] == '-';
        if (left) ++at;
        const std::optional<int> magnitude = ReadNumber(item, at, MaxWidth);
        if (!magnitude) return std::nullopt;
        width = left ? -*magnitude : *magnitude;
        SkipSpaces(item, at);
    }
    std::string_view format;
    if (at < item.size()) {
        if (item[at] != ':') return std::nullopt;
        format = item.substr(at + 1);
    }
    std::string text = args[static_cast<std::size_t>(*index)].Formatted(format);
    const std::size_t padding = static_cast<std::size_t>(std::abs(width));
    if (text.size() < padding) {
        if (width > 0) {
            text.insert(0, padding - text.size(), ' ');
        } else {
            text.append(padding - text.size(), ' ');
        }
    }
    return text;
}

}  // namespace

std::string ToString(float value) { return FormatNumber(value, {}); }
std::string ToString(double value) { return FormatNumber(value, {}); }
std::string ToString(int value) { return FormatNumber(value, {}); }

std::string FormatNumber(float value, std::string_view format) {
    return FormatFloating(static_cast<double>(value), FloatDigits, format);
}

std::string FormatNumber(double value, std::string_view format) { return FormatFloating(value, DoubleDigits, format); }

std::string ToString(glm::vec3 value) {
    return "(" + FormatNumber(value.x, "F2") + ", " + FormatNumber(value.y, "F2") + ", " + FormatNumber(value.z, "F2") +
           ")";
}

std::string FormatNumber(int value, std::string_view format) {
    return FormatDecimal(ToDecimal(value), IntDigits, format);
}

std::string FormatArg::Formatted(std::string_view format) const {
    switch (_kind) {
        case Kind::Int:
            return FormatNumber(_int, format);
        case Kind::Float:
            return FormatNumber(_float, format);
        case Kind::Double:
            return FormatNumber(_double, format);
        case Kind::Text:
            return std::string(_text);
    }
    return {};
}

std::string ComposeArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string text;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        const bool doubled = at + 1 < pattern.size() && pattern[at + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            text.push_back(c);
            at += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = pattern.find('}', at + 1);
            if (close != std::string_view::npos) {
                if (std::optional<std::string> item = FormatItem(pattern.substr(at + 1, close - at - 1), args)) {
                    text.append(*item);
                    at = close + 1;
                    continue;
                }
            }
        }
        text.push_back(c);
        ++at;
    }
    return text;
}

}  // namespace hush::engine::Format

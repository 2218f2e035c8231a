/*
 * Pins the text produced when numbers are formatted, both directly through Formatted and through
 * composite strings given to Compose and ComposeInto. Most tests are tables of value, pattern and
 * expected text that a loop hands to ExpectComposed, which calls Formatted; the first table also
 * sends its cells through a composite item. The expected texts fix a two-step rounding: first to
 * seven significant digits for float or fifteen for double, then to the decimals of the pattern,
 * with halves going away from zero. The later tests cover reuse of one string without allocation,
 * escapes, widths and malformed items.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/Format.h"
#include "tests/support/AllocationCounter.h"

namespace hush::engine {
namespace {

using Format::Compose;
using Format::FormatArg;
using Format::FormatNumber;
using Format::ToString;

// The C++ type of the literal given as Value matters: 0.1f is formatted with float precision and
// 0.1 with double precision, so dropping an f suffix changes what a row tests.
struct Case {
    FormatArg Value;
    std::string_view Format;
    std::string_view Expected;
};

void ExpectComposed(const Case& c) {
    // The tables share one EXPECT line, so the trace is what tells a failing row from its
    // neighbours.
    SCOPED_TRACE(::testing::Message() << "format \"" << c.Format << "\" expecting \"" << c.Expected << "\"");
    EXPECT_EQ(c.Value.Formatted(c.Format), c.Expected);
}

TEST(Format, MatchesTheRuntimeTable) {
    struct Row {
        const char* Name;
        FormatArg Value;
        // Matched to the formats array by index. A row with fewer texts would still compile and
        // expect zero-length text in the columns left out, so a new format needs a new entry in
        // every row.
        std::array<std::string_view, 8> Expected;
    };
    // Default, F2, F1, F0, 0.0, 00, #, 0.
    const Row rows[] = {
        {"4f", 4.0f, {"4", "4.00", "4.0", "4", "4.0", "04", "4", "4"}},
        {"2.5f", 2.5f, {"2.5", "2.50", "2.5", "3", "2.5", "03", "3", "3"}},
        {"0.1f", 0.1f, {"0.1", "0.10", "0.1", "0", "0.1", "00", "", "0"}},
        {"8.000001f", 8.000001f, {"8.000001", "8.00", "8.0", "8", "8.0", "08", "8", "8"}},
        {"0.4f", 0.4f, {"0.4", "0.40", "0.4", "0", "0.4", "00", "", "0"}},
        {"0.125f", 0.125f, {"0.125", "0.13", "0.1", "0", "0.1", "00", "", "0"}},
        {"-0.001f", -0.001f, {"-0.001", "0.00", "0.0", "0", "0.0", "00", "", "0"}},
        {"-0.5f", -0.5f, {"-0.5", "-0.50", "-0.5", "-1", "-0.5", "-01", "-1", "-1"}},
        {"9.95f", 9.95f, {"9.95", "9.95", "10.0", "10", "10.0", "10", "10", "10"}},
        {"59.5f", 59.5f, {"59.5", "59.50", "59.5", "60", "59.5", "60", "60", "60"}},
        {"7", 7, {"7", "7.00", "7.0", "7", "7.0", "07", "7", "7"}},
    };
    const std::array<std::string_view, 8> formats = {"", "F2", "F1", "F0", "0.0", "00", "#", "0."};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        for (std::size_t column = 0; column < formats.size(); ++column) {
            ExpectComposed({row.Value, formats[column], row.Expected[column]});
            // The same text through a composite item.
            const std::string item = formats[column].empty() ? "{0}" : "{0:" + std::string(formats[column]) + "}";
            // Formatted and Compose must agree, so the composite path cannot round or choose a
            // pattern differently from the direct one.
            EXPECT_EQ(Compose(item, row.Value), row.Expected[column]) << item;
        }
    }
}

// For 2.675 the fifteen-digit step gives 2.67500000000000, a half that F2 then takes up to 2.68,
// although the stored binary value lies below the half. The same step turns 16777216.0f into
// 16777220, because digits past the seventh become zeros. A negative value whose printed digits
// are all zero loses its sign, as -0.004 does under two decimals.
TEST(Format, RoundsToSignificantDigitsBeforeDecimals) {
    const Case cases[] = {
        {2.675, "F2", "2.68"},           // exactly 2.67499999999999982...
        {1.005f, "F2", "1.01"},          // exactly 1.00499999523...
        {2.35f, "0.0", "2.4"},           // exactly 2.34999990463...
        {12345.6489f, "F1", "12345.7"},  // 12345.6484375 is 12345.65 at seven digits
        {16777216.0f, "F2", "16777220.00"},
        {0.125, "F2", "0.13"},  // a true half goes away from zero, not to even
        {-0.125, "F2", "-0.13"},
        {0.5, "F0", "1"},
        {1.5, "F0", "2"},
        {999.995, "N2", "1,000.00"},  // the carry runs through every digit
        {0.1 + 0.2, "F20", "0.30000000000000000000"},
        {123456789.0f, "F0", "123456800"},
        {-0.004, "0.00", "0.00"},
        {-0.4f, "#", ""},
        {-0.0, "F1", "0.0"},
    };
    for (const Case& c : cases) ExpectComposed(c);
}

// Values whose digit after the seventh (or fifteenth) reads 5 once rounded, where only the exact binary value
// tells a true half (away from zero) from one a hair above or below it.
TEST(Format, DecidesNearHalvesOnTheExactValue) {
    // 12345665 is the row that catches rounding to even: its seven leading digits end in 6, which
    // an even rule would keep, while the expected text has 7. For 12345675 both rules give
    // 1.234568. 1.0000005f catches rounding twice: cutting to eight digits first would make a
    // false half and print 1.000001 under F6.
    const Case cases[] = {
        {12345665.0f, "", "1.234567E+07"},  // a true half at seven digits: away from zero, not to even
        {12345665.0f, "F0", "12345670"},
        {-12345665.0f, "N0", "-12,345,670"},
        {12345675.0f, "", "1.234568E+07"},
        {1000000000000005.0, "", "1.00000000000001E+15"},  // a true half at fifteen digits
        {1000000000000005.0, "F0", "1000000000000010"},
        {1.0000005f, "", "1"},  // exactly 1.00000047683..., so its eighth digit rounds to 5 from below
        {1.0000005f, "F6", "1.000000"},
        {0.3f, "F9", "0.300000000"},  // exactly 0.300000011920...: seven digits first
        {0.45f, "F1", "0.5"},         // exactly 0.449999988...: 0.4500000 at seven digits, then a half
        {0.0000005, "F6", "0.000001"},
        {9999999.5f, "", "1E+07"},  // the carry adds a digit
    };
    for (const Case& c : cases) ExpectComposed(c);
}

TEST(Format, KeepsHugeTinyAndNonFiniteValues) {
    // Under F and N a huge value prints its significant digits followed by zeros, not the exact
    // binary expansion. NaN and the infinities ignore the pattern and any decimals it asks for.
    const Case cases[] = {
        {std::numeric_limits<float>::denorm_min(), "", "1.401298E-45"},
        {std::numeric_limits<double>::denorm_min(), "", "4.94065645841247E-324"},
        {std::numeric_limits<float>::max(), "", "3.402823E+38"},
        {std::numeric_limits<float>::max(), "N0", "340,282,300,000,000,000,000,000,000,000,000,000,000"},
        {std::numeric_limits<double>::max(), "", "1.79769313486232E+308"},
        {1e20f, "F0", "100000000000000000000"},
        {1e-30, "F2", "0.00"},
        {-1e-30, "0.0#", "0.0"},
        {std::numeric_limits<float>::quiet_NaN(), "00.0", "NaN"},
        {-std::numeric_limits<float>::infinity(), "N2", "-Infinity"},
    };
    for (const Case& c : cases) ExpectComposed(c);
}

TEST(Format, ComposesIntoAKeptTextWithoutAllocating) {
    // The old content must be replaced, not appended to.
    std::string text = "left over from before";
    Format::ComposeInto(text, "{0:0.0} ms ({1:0.} fps)", 16.66667f, 60.0f);
    EXPECT_EQ(text, "16.7 ms (60 fps)");
    // Padding in place, and the text's own characters as the pattern or an argument.
    Format::ComposeInto(text, "[{0,6}|{1,-4}]", 1.5f, "ab");
    EXPECT_EQ(text, "[   1.5|ab  ]");
    // Here the argument is the output string itself, so its characters have to be read before the
    // result overwrites them. The next case does the same with the pattern.
    Format::ComposeInto(text, "<{0}>", text);
    EXPECT_EQ(text, "<[   1.5|ab  ]>");
    text = "{0}!";
    Format::ComposeInto(text, text, 3);
    EXPECT_EQ(text, "3!");
    // The skip comes after the text checks, so those still run in a build that cannot count
    // allocations.
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted in this build";
    // Room is reserved before the counter is read, so growth of the string is not charged to the
    // loop. The text of the last frame, "10.0 ms (59 fps) -1.01 122,222,133 99.1 9.90E-06", takes
    // 48 characters.
    text.reserve(64);
    const std::size_t before = testing::AllocationCount();
    for (int frame = 0; frame < 100; ++frame) {
        Format::ComposeInto(text, "{0:0.0} ms ({1:0.} fps) {2:F2} {3:N0} {4} {5:E2}", 1000.f / (frame + 1),
                            frame * 0.6f, -1.005, 1234567 * frame, 0.1 + frame, 1e-7f * frame);
    }
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
}

TEST(Format, DefaultTextSwitchesToScientificOutsideItsDigits) {
    // The switch depends on the digit count of the type: 9999999.0f still fits seven digits while
    // 16777216.0f does not, and a double stays plain up to fifteen digits. On the small side
    // 0.0001 stays plain and 0.00001 turns scientific. An int prints in full by default, but G2
    // limits 12345 to two digits and so gives 1.2E+04.
    const Case cases[] = {
        {1e8f, "", "1E+08"},
        {16777216.0f, "", "1.677722E+07"},
        {9999999.0f, "", "9999999"},
        {1e-5f, "", "1E-05"},
        {0.0001f, "", "0.0001"},
        {0.00012345f, "", "0.00012345"},
        {-1.5e-7, "", "-1.5E-07"},
        {1e15, "", "1E+15"},
        {123456789012345.0, "", "123456789012345"},
        {1e300, "", "1E+300"},
        {0.1 + 0.2, "", "0.3"},
        {1.0 / 3.0, "", "0.333333333333333"},
        {1.0f / 3.0f, "", "0.3333333"},
        {-0.0f, "", "0"},
        {-0.0, "", "0"},
        {std::numeric_limits<int>::min(), "", "-2147483648"},
        {std::numeric_limits<double>::quiet_NaN(), "", "NaN"},
        {std::numeric_limits<float>::infinity(), "F2", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "0.0", "-Infinity"},
        {12345, "G2", "1.2E+04"},
        {3.14159f, "G3", "3.14"},
    };
    for (const Case& c : cases) ExpectComposed(c);
}

TEST(Format, AppliesStandardAndCustomPatterns) {
    // A comma between digit places groups thousands, while one right after the last integer place
    // divides by 1000: "0,," turns 1234567890 into 1234.56789 and prints 1235. After the decimal
    // point a comma does nothing. A minus sign goes before leading literals, as in -(3), and does
    // not count towards the zeros, so -5 under "00" is -05. The smallest int has no positive
    // counterpart in int, so its digits cannot come from plain negation.
    const Case cases[] = {
        {1234.567, "N2", "1,234.57"},
        {-1234567.891, "N2", "-1,234,567.89"},
        {1234567, "N0", "1,234,567"},
        {999, "N", "999.00"},
        {3.14159, "F", "3.14"},
        {3.14159, "f3", "3.142"},
        {0.4, "#.#", ".4"},
        {0.05, "#.##", ".05"},
        {2.0, "0.#", "2"},
        {2.5, "0.", "3"},
        {1.5, "0.0#", "1.5"},
        {1.255, "0.0#", "1.26"},
        {3.14159, "0.00", "3.14"},
        {123, "00", "123"},
        {7, "000", "007"},
        // Zeros only: the clock's fields, written without the pattern's analysis.
        {0, "00", "00"},
        {0, "0", "0"},
        {-5, "00", "-05"},
        {-123, "0", "-123"},
        {std::numeric_limits<int>::min(), "000", "-2147483648"},
        {std::numeric_limits<int>::max(), "0000000000000", "0002147483647"},
        {0, "#", ""},
        {0, "#.##", ""},
        {12.3, ".00", "12.30"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {12.0, "#,##0", "12"},
        {1234567890, "0,,", "1235"},
        {1500.0f, "0,.0", "1.5"},
        {1500.0f, "0.0,", "1500.0"},
        {12.5f, "0 m", "13 m"},
        {-3, "(0)", "-(3)"},
        {1.0, "X2", "1"},
    };
    for (const Case& c : cases) ExpectComposed(c);
}

TEST(Format, ComposesSeveralArgumentsWithEscapesAndWidths) {
    const std::string name = "Key";
    EXPECT_EQ(Compose("{0} found {1:00} of {2} in {3:0.0} s", name, 3, 12, 9.95f), "Key found 03 of 12 in 10.0 s");
    EXPECT_EQ(Compose("{1}{0}{1}", "a", std::string_view("b")), "bab");
    // Read from the left: "{{" gives a brace, "{0}" gives 5, and "}}" gives the closing brace.
    EXPECT_EQ(Compose("{{{0}}} {{}}", 5), "{5} {}");
    EXPECT_EQ(Compose("dir: ({0:F2}, {1:F2})", 0.5f, -0.25f), "dir: (0.50, -0.25)");
    // A positive width pads on the left and a negative one on the right. Spaces around the width
    // are accepted, and text already as wide as the field gets no padding.
    EXPECT_EQ(Compose("[{0,5}|{1,-4}|{0, 2 :00}]", 42, "ab"), "[   42|ab  |42]");
    EXPECT_EQ(Compose("{0:0.0} ms ({1:0.} fps)", 16.66667f, 60.0f), "16.7 ms (60 fps)");
    EXPECT_EQ(Compose("no items"), "no items");
}

TEST(Format, LeavesBrokenItemsAsText) {
    // An index past the last argument leaves its item as written, and the items around it are
    // still composed.
    EXPECT_EQ(Compose("{0}/{2}", 1, 2), "1/{2}");
    EXPECT_EQ(Compose("open {0", 1), "open {0");
    EXPECT_EQ(Compose("{x} {} {-1} {0,} {0:}", 1), "{x} {} {-1} {0,} 1");
    // After the broken "{a" scanning goes on, so the valid item inside it is still replaced.
    EXPECT_EQ(Compose("lone } and {a{0}", 4), "lone } and {a4");
    // The index is too large for a 32-bit integer and must not wrap round to a valid argument.
    EXPECT_EQ(Compose("{99999999999}", 1), "{99999999999}");
}

}  // namespace
}  // namespace hush::engine

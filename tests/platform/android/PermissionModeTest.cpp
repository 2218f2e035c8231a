/*
 * Checks the words that stand for the permission modes, in both directions, and the mode used when
 * none is chosen.
 */
#include <gtest/gtest.h>

#include "platform/android/PermissionMode.h"

namespace hush::platform {
namespace {

TEST(PermissionMode, ParsesItsWordsOnly) {
    struct Case {
        const char* Word;
        std::optional<PermissionMode> Expected;
    };
    // Words must match exactly: a capital letter, a trailing space or an empty word gives no mode,
    // not a default one.
    const Case cases[] = {
        {"granted", PermissionMode::Granted},
        {"denied", PermissionMode::Denied},
        {"prompt", PermissionMode::Prompt},
        {"Granted", std::nullopt},
        {"", std::nullopt},
        {"prompt ", std::nullopt},
        {"allow", std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Word);
        EXPECT_EQ(ParsePermissionMode(each.Word), each.Expected);
        // Valid words must also survive the way back from mode to word.
        if (each.Expected) {
            EXPECT_EQ(WordOf(*each.Expected), each.Word);
        }
    }
    EXPECT_EQ(PermissionModeWords(), "granted|denied|prompt");
}

TEST(PermissionMode, PromptsInAWindowAndGrantsHeadless) {
    // The argument says whether the run is headless: with no window, nobody could press a dialog's
    // buttons.
    EXPECT_EQ(DefaultPermissionMode(false), PermissionMode::Prompt);
    EXPECT_EQ(DefaultPermissionMode(true), PermissionMode::Granted);
}

}  // namespace
}  // namespace hush::platform

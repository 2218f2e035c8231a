/*
 * Checks how Preferences keeps typed values in memory between its callers and a backend. Each test
 * constructs a Preferences on an in-memory backend; stored values are put in first, because they
 * are read at construction. Sets and deletes then change only the copy in memory, until Save or
 * SaveIfChanged hands it to the backend. Stored and WriteCount show what was written and how
 * often.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/MemoryPreferencesBackend.h"
#include "engine/Preferences.h"

namespace {

using hush::engine::MemoryPreferencesBackend;
using hush::engine::PreferenceMap;
using hush::engine::Preferences;

TEST(Preferences, MissingKeysGiveTheDefaultOrZero) {
    MemoryPreferencesBackend backend;
    const Preferences preferences(backend);

    EXPECT_EQ(preferences.GetInt("lives"), 0);
    EXPECT_EQ(preferences.GetInt("lives", 3), 3);
    EXPECT_EQ(preferences.GetFloat("volume"), 0.f);
    EXPECT_EQ(preferences.GetFloat("volume", 0.5f), 0.5f);
    EXPECT_EQ(preferences.GetString("name"), "");
    EXPECT_EQ(preferences.GetString("name", "Ann"), "Ann");
    // Reading with a default does not store it: after GetInt gave 3 the key is still absent.
    EXPECT_FALSE(preferences.HasKey("lives"));
}

TEST(Preferences, ReadingAnotherTypeGivesTheDefault) {
    MemoryPreferencesBackend backend;
    Preferences preferences(backend);
    preferences.SetInt("lives", 3);
    preferences.SetFloat("volume", 0.25f);
    preferences.SetString("name", "7");

    // Types are not converted: the stored int 3 read as a float gives the default -1, not 3. Each
    // default differs from what a conversion would give, so one would show.
    EXPECT_EQ(preferences.GetFloat("lives", -1.f), -1.f);
    EXPECT_EQ(preferences.GetString("lives", "none"), "none");
    EXPECT_EQ(preferences.GetInt("volume", -1), -1);
    EXPECT_EQ(preferences.GetString("volume", "none"), "none");
    // The text "7" would parse as a number, yet an int read still gives -1.
    EXPECT_EQ(preferences.GetInt("name", -1), -1);
    EXPECT_EQ(preferences.GetFloat("name", -1.f), -1.f);
    EXPECT_TRUE(preferences.HasKey("lives"));

    preferences.SetFloat("lives", 2.5f);
    // A set with another type replaces the entry: the int 3 is gone, and 2.5 is not truncated to
    // 2.
    EXPECT_EQ(preferences.GetInt("lives", -1), -1);
    EXPECT_EQ(preferences.GetFloat("lives"), 2.5f);
}

TEST(Preferences, StartsFromWhatTheBackendLoaded) {
    MemoryPreferencesBackend backend;
    backend.Stored = {{"lives", 2}, {"volume", 0.75f}, {"name", std::string("Ann")}};
    const Preferences preferences(backend);

    EXPECT_EQ(preferences.GetInt("lives"), 2);
    EXPECT_EQ(preferences.GetFloat("volume"), 0.75f);
    EXPECT_EQ(preferences.GetString("name"), "Ann");
    // Loaded values do not count as changes, otherwise every run would end in a needless write.
    EXPECT_FALSE(preferences.HasUnsavedChanges());
}

TEST(Preferences, ReachesTheBackendOnlyOnSave) {
    MemoryPreferencesBackend backend;
    backend.Stored = {{"old", 1}, {"gone", 2}};
    Preferences preferences(backend);
    preferences.SetInt("lives", 3);
    preferences.DeleteKey("gone");
    EXPECT_FALSE(preferences.HasKey("gone"));

    EXPECT_EQ(backend.WriteCount, 0);
    EXPECT_EQ(backend.Stored, (PreferenceMap{{"old", 1}, {"gone", 2}}));

    EXPECT_TRUE(preferences.Save());
    EXPECT_EQ(backend.WriteCount, 1);
    // A save replaces the stored map as a whole: "old" stays, "gone" drops out and "lives" is
    // added.
    EXPECT_EQ(backend.Stored, (PreferenceMap{{"old", 1}, {"lives", 3}}));

    preferences.DeleteAll();
    EXPECT_FALSE(preferences.HasKey("old"));
    // The two entries are "old" and "lives"; DeleteAll also waits for a save.
    EXPECT_EQ(backend.Stored.size(), 2u);
    EXPECT_TRUE(preferences.Save());
    EXPECT_TRUE(backend.Stored.empty());
}

TEST(Preferences, SaveIfChangedWritesOnlyAfterARealChange) {
    MemoryPreferencesBackend backend;
    Preferences preferences(backend);
    // True means that nothing failed, not that something was written.
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 0);

    // Adding a key is a change even when its value, 0, is what a missing key would read as.
    preferences.SetFloat("gamma", 0.f);
    preferences.SetString("name", "Ann");
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 1);

    // Same values again, and deleting what is not there, change nothing.
    preferences.SetFloat("gamma", 0.f);
    preferences.SetString("name", "Ann");
    preferences.DeleteKey("missing");
    EXPECT_FALSE(preferences.HasUnsavedChanges());
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 1);

    // -0 equals 0 as a number but is another value to store.
    preferences.SetFloat("gamma", -0.f);
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 2);
    // Compares the bits, because == on floats would also accept a stored +0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(backend.Stored.at("gamma"))),
              std::bit_cast<std::uint32_t>(-0.f));

    preferences.DeleteAll();
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 3);
    EXPECT_TRUE(backend.Stored.empty());
}

TEST(Preferences, FailedWriteKeepsTheChangesPending) {
    MemoryPreferencesBackend backend;
    backend.Stored = {{"lives", 1}};
    Preferences preferences(backend);
    preferences.SetInt("lives", 2);
    backend.FailWrites = true;

    EXPECT_FALSE(preferences.Save());
    // The failed Save left the change pending, so this call tries again and reports the failure
    // too.
    EXPECT_FALSE(preferences.SaveIfChanged());
    EXPECT_TRUE(preferences.HasUnsavedChanges());
    EXPECT_EQ(preferences.GetInt("lives"), 2);
    EXPECT_EQ(backend.Stored, (PreferenceMap{{"lives", 1}}));

    backend.FailWrites = false;
    // No new set is needed before the retry: the change from 1 to 2 is still pending.
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.Stored, (PreferenceMap{{"lives", 2}}));
}

TEST(Preferences, RewritesARecoveredLoadAtShutdownWithoutOtherChanges) {
    MemoryPreferencesBackend backend;
    backend.Stored = {{"lives", 4}};
    backend.LoadNeedsRewrite = true;
    Preferences preferences(backend);
    // Empties the store after the load, so the value 4 checked below can only come from the copy
    // in memory.
    backend.Stored.clear();

    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_EQ(backend.WriteCount, 1);
    EXPECT_EQ(backend.Stored, (PreferenceMap{{"lives", 4}}));
}

}  // namespace

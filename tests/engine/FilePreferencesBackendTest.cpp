/*
 * Runs FilePreferencesBackend through Preferences against real files and checks what ends up on
 * disk, in memory and in the log. Each test gets its own directory and a memory sink; it usually
 * prepares a file, lets a backend load it, saves, and then loads the result with a second backend.
 * The rules under test are that values survive exactly, that damaged storage is moved aside and
 * never overwritten, that readable entries are kept, and that a failed save leaves the earlier
 * state alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/FilePreferencesBackend.h"
#include "engine/Preferences.h"

namespace {

namespace fs = std::filesystem;
using hush::engine::DebugLog;
using hush::engine::FilePreferencesBackend;
using hush::engine::LogLevel;
using hush::engine::MemoryLogSink;
using hush::engine::Preferences;

// Gives an empty string for a file that cannot be opened, so a missing file and an empty one look
// the same here.
[[nodiscard]] std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates missing parent folders and replaces old contents. The stream is a temporary, so it is
// flushed and closed before the function returns and a backend can read the file at once.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

[[nodiscard]] bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every entry below root by relative path: file bytes, "<dir>", or "-> target" for a symlink.
[[nodiscard]] std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Takes the type of the entry itself and does not follow links. A link to a device such as
        // /dev/full is therefore recorded by its target and not read, which would never end.
        const fs::file_type type = entry.symlink_status().type();
        if (type == fs::file_type::symlink) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (type == fs::file_type::directory) {
            entries[name] = "<dir>";
        } else {
            entries[name] = ReadBytes(entry.path());
        }
    }
    return entries;
}

// Compares floats by their bits, because == treats -0 and 0 as equal.
[[nodiscard]] std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

class PreferencesFile : public testing::Test {
protected:
    PreferencesFile() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id and the test name keep tests that run at the same time out of each
        // other's files. A slash in a name would add a folder level, so it is replaced above.
        Directory = fs::path(testing::TempDir()) / ("hush-preferences-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(Directory);
        fs::create_directories(Directory);
        Log.AddSink(Sink);
    }
    ~PreferencesFile() override {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(Directory, ignored);
    }

    [[nodiscard]] std::vector<std::string> Lines(LogLevel level) const {
        std::vector<std::string> texts;
        for (const auto& line : Sink.Lines) {
            if (line.Level == level) texts.push_back(line.Text);
        }
        return texts;
    }

    fs::path Directory;
    // Declared before Log, which writes to it, so that it is destroyed after Log.
    MemoryLogSink Sink;
    DebugLog Log;
};

TEST_F(PreferencesFile, RoundTripsEveryTypeExactlyThroughASecondInstance) {
    const fs::path file = Directory / "user" / "data" / "prefs.json";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values that a careless text form would change: fractions that need enough digits, negative
    // zero, the smallest and largest magnitudes, and the infinities, which JSON numbers cannot
    // express. 16777217 is 2^24 + 1 and already becomes 16777216 as a float.
    const std::vector<float> floats = {0.1f,
                                       1.f / 3.f,
                                       -0.f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::lowest(),
                                       16777217.f,
                                       inf,
                                       -inf};
    // Used both as a key and as a value, so escaping and non-ASCII bytes are tested in both
    // places.
    const std::string awkward = "quote \" back\\slash\nnew line, tab\t, \xd0\xba\xd0\xbb\xd1\x8e\xd1\x87 \xe2\x98\x83";
    // A stale temporary file must neither stop the save nor survive it; the count of one entry
    // below checks that.
    WriteBytes(file.string() + ".tmp", "left over by a crash");
    {
        FilePreferencesBackend backend(file, Log);
        Preferences preferences(backend);
        preferences.SetInt("lives", 3);
        preferences.SetInt("min", std::numeric_limits<int>::min());
        preferences.SetInt("max", std::numeric_limits<int>::max());
        for (std::size_t i = 0; i < floats.size(); ++i) preferences.SetFloat("f" + std::to_string(i), floats[i]);
        preferences.SetFloat("nan", nan);
        preferences.SetString("empty", "");
        preferences.SetString(awkward, awkward);
        ASSERT_TRUE(preferences.Save());
    }
    EXPECT_EQ(Snapshot(file.parent_path()).size(), 1u) << "only the file itself may remain";

    const nlohmann::json written = nlohmann::json::parse(ReadBytes(file));
    EXPECT_EQ(written["version"], 1);
    // Each value is stored with a type tag, so that an int and a float of equal value stay
    // distinct. NaN is written as a string, since JSON has no number for it.
    EXPECT_EQ(written["values"]["lives"], (nlohmann::json{{"type", "int"}, {"value", 3}}));
    EXPECT_EQ(written["values"]["nan"], (nlohmann::json{{"type", "float"}, {"value", "nan"}}));

    FilePreferencesBackend backend(file, Log);
    const Preferences preferences(backend);
    EXPECT_EQ(preferences.GetInt("lives"), 3);
    EXPECT_EQ(preferences.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(preferences.GetInt("max"), std::numeric_limits<int>::max());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        SCOPED_TRACE(floats[i]);
        // The default of 42 is not among the stored values, so a key that was lost cannot pass as
        // a match.
        EXPECT_EQ(Bits(preferences.GetFloat("f" + std::to_string(i), 42.f)), Bits(floats[i]));
    }
    // NaN differs from itself, so it is tested apart from the list and without regard to its bits.
    EXPECT_TRUE(std::isnan(preferences.GetFloat("nan")));
    EXPECT_TRUE(preferences.HasKey("empty"));
    // A default that is not empty tells a stored empty string from a missing key.
    EXPECT_EQ(preferences.GetString("empty", "default"), "");
    EXPECT_EQ(preferences.GetString(awkward), awkward);
    EXPECT_TRUE(Sink.Lines.empty());
}

TEST_F(PreferencesFile, MissingFileIsAnEmptyStoreWithoutAWarning) {
    const fs::path file = Directory / "missing" / "prefs.json";
    FilePreferencesBackend backend(file, Log);
    Preferences preferences(backend);

    EXPECT_FALSE(preferences.HasKey("lives"));
    // With nothing changed there is nothing to write: the call succeeds and does not even create
    // the folder.
    EXPECT_TRUE(preferences.SaveIfChanged());
    EXPECT_FALSE(fs::exists(Directory / "missing"));
    EXPECT_TRUE(Sink.Lines.empty());
}

TEST_F(PreferencesFile, DamagedFileIsSetAsideAndTheStoreStartsFromDefaults) {
    struct Case {
        const char* Name;
        std::string Contents;
        std::string Reason;
    };
    // The first six cases make the whole file unusable, the others damage one entry. The garbage
    // text is given with its length because its first byte is zero and would otherwise end the
    // string. 2147483648 is one more than the largest int, and 1e39 lies beyond the largest float,
    // about 3.4e38. The expected JSON reasons stop before the parser's own wording.
    const std::vector<Case> cases = {
        {"truncated", R"({"version":1,"values":{"volume":{"type":"int","value":3})", "is damaged (not valid JSON: "},
        {"empty", "", "is damaged (not valid JSON: "},
        {"garbage bytes", std::string("\x00\xff\xfe\x01 volume=3", 14), "is damaged (not valid JSON: "},
        {"array", R"([{"volume":{"type":"int","value":3}}])", "is damaged (the top level is not a JSON object)"},
        {"no version", R"({"values":{"volume":{"type":"int","value":3}}})",
         "is damaged ('version' is missing or not 1)"},
        {"values not an object", R"({"version":1,"values":[3]})", "is damaged ('values' is missing or not an object)"},
        {"wrong value type", R"({"version":1,"values":{"volume":{"type":"int","value":"loud"}}})",
         "has damaged entries (key 'volume': an int needs a whole number"},
        {"int out of range", R"({"version":1,"values":{"volume":{"type":"int","value":2147483648}}})",
         "has damaged entries (key 'volume': an int needs a whole number"},
        {"float out of range", R"({"version":1,"values":{"volume":{"type":"float","value":1e39}}})",
         "has damaged entries (key 'volume': a float needs a number within float range"},
        {"unknown type tag", R"({"version":1,"values":{"volume":{"type":"bool","value":true}}})",
         "has damaged entries (key 'volume': unknown type 'bool')"},
        {"entry not an object", R"({"version":1,"values":{"volume":3}})",
         "has damaged entries (key 'volume': the entry is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Sink.Lines.clear();
        const fs::path file = Directory / c.Name / "prefs.json";
        // The plain ".damaged" name is taken, so the backend has to move on to ".damaged.1".
        const fs::path older = file.string() + ".damaged";
        const fs::path damaged = file.string() + ".damaged.1";
        WriteBytes(file, c.Contents);
        WriteBytes(older, "an older damaged copy");

        FilePreferencesBackend backend(file, Log);
        Preferences preferences(backend);

        EXPECT_FALSE(preferences.HasKey("volume"));
        EXPECT_EQ(preferences.GetInt("volume", 7), 7);
        EXPECT_EQ(preferences.GetFloat("volume", 7.f), 7.f);
        // The file is moved and not copied, even when only one of its entries is bad.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadBytes(damaged), c.Contents);
        EXPECT_EQ(ReadBytes(older), "an older damaged copy") << "a copy set aside before is never replaced";
        const std::vector<std::string> warnings = Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        // Counts every level, so the warning is the only line logged.
        EXPECT_EQ(Sink.Lines.size(), 1u);
        EXPECT_TRUE(warnings[0].starts_with("Preferences file '" + file.string() + "' ")) << warnings[0];
        EXPECT_TRUE(Has(warnings[0], c.Reason)) << warnings[0];
        EXPECT_TRUE(Has(warnings[0], "moved it to '" + damaged.string() + "'")) << warnings[0];
    }
}

TEST_F(PreferencesFile, DamagedEntriesDoNotCostTheGoodKeys) {
    const fs::path file = Directory / "prefs.json";
    const std::string contents = R"({"version":1,"values":{
        "lives":{"type":"int","value":3},
        "gamma":{"type":"colour","value":1},
        "name":{"type":"string","value":"Ann"},
        "volume":{"type":"float","value":"loud"}}})";
    WriteBytes(file, contents);
    {
        FilePreferencesBackend backend(file, Log);
        Preferences preferences(backend);
        EXPECT_EQ(preferences.GetInt("lives"), 3);
        EXPECT_EQ(preferences.GetString("name"), "Ann");
        EXPECT_FALSE(preferences.HasKey("gamma"));
        EXPECT_FALSE(preferences.HasKey("volume"));
        // Compares the whole text: both bad entries share one warning, which also tells how many
        // keys were kept, here lives and name.
        const std::string expected = "Preferences file '" + file.string() +
                                     "' has damaged entries (key 'gamma': unknown type 'colour'; key 'volume': a float "
                                     "needs a number within float range, \"inf\", \"-inf\" or \"nan\"); kept 2 other "
                                     "keys; moved it to '" +
                                     file.string() + ".damaged'";
        EXPECT_EQ(Sink.Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(ReadBytes(file.string() + ".damaged"), contents);
        // Nothing changed in this run, yet the kept keys now live only in memory.
        EXPECT_TRUE(preferences.SaveIfChanged());
    }
    Sink.Lines.clear();
    // The second load reads what SaveIfChanged wrote. It finds the two good keys and nothing to
    // warn about, so the bad entries were not written back.
    FilePreferencesBackend backend(file, Log);
    const Preferences preferences(backend);
    EXPECT_EQ(preferences.GetInt("lives"), 3);
    EXPECT_EQ(preferences.GetString("name"), "Ann");
    EXPECT_TRUE(Sink.Lines.empty());
}

TEST_F(PreferencesFile, ANumberTooLargeForADoubleCostsOnlyItsOwnEntry) {
    // These numbers are valid JSON but exceed the largest double, about 1.8e308, so they cannot be
    // held even before the range check for int or float. The last case repeats the digits inside a
    // string next to the number.
    const struct {
        const char* Name;
        const char* Entry;
    } cases[] = {
        {"float", R"({"type":"float","value":1e400})"},
        {"negative float", R"({"type":"float","value":-1e400})"},
        {"int", R"({"type":"int","value":1e999})"},
        {"inside a string's neighbour", R"({"type":"float","value":1e400,"note":"1e400"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sink.Lines.clear();
        const fs::path file = Directory / c.Name / "prefs.json";
        // The entry is put in as raw text, because a JSON library could not hold such a number to
        // write it out. The closing braces end "values" and the top-level object.
        const std::string contents = std::string(R"({"version":1,"values":{"lives":{"type":"int","value":3},)") +
                                     R"("volume":)" + c.Entry + "}}";
        WriteBytes(file, contents);
        {
            FilePreferencesBackend backend(file, Log);
            Preferences preferences(backend);
            EXPECT_EQ(preferences.GetInt("lives"), 3) << "the readable entry is kept";
            EXPECT_FALSE(preferences.HasKey("volume"));
            const std::vector<std::string> warnings = Lines(LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_TRUE(Has(warnings[0], "has damaged entries (key 'volume': ")) << warnings[0];
            EXPECT_EQ(ReadBytes(file.string() + ".damaged"), contents) << "the player's file is set aside whole";
            // No value was set, but the original has been moved away, so this call must write the
            // kept entry for the load below to find it.
            EXPECT_TRUE(preferences.SaveIfChanged());
        }
        FilePreferencesBackend backend(file, Log);
        EXPECT_EQ(Preferences(backend).GetInt("lives"), 3) << "the next save keeps what could be read";
    }
}

TEST_F(PreferencesFile, WhatIsNotARegularFileIsSetAsideUnread) {
    const struct {
        const char* Name;
        // Puts the obstacle at the path where the preferences file should be; the parent folder
        // exists by then.
        std::function<void(const fs::path&)> Make;
        const char* Reason;
    } cases[] = {
        // Opened for reading, a pipe would wait for a writer for ever and /dev/zero would never end.
        {"pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "it is not a regular file"},
        {"endless device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "it is not a regular file"},
        {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, "it is a folder, not a file"},
        {"too large",
         [](const fs::path& file) {
             // The file has to exist before it can be resized. One byte above the limit is the
             // smallest size that is refused.
             WriteBytes(file, "{");
             fs::resize_file(file, FilePreferencesBackend::MaxFileBytes + 1);  // sparse: costs no disk
         },
         "it is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sink.Lines.clear();
        const fs::path file = Directory / c.Name / "prefs.json";
        fs::create_directories(file.parent_path());
        c.Make(file);

        FilePreferencesBackend backend(file, Log);
        Preferences preferences(backend);
        EXPECT_FALSE(preferences.HasKey("lives"));
        const std::vector<std::string> warnings = Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "Preferences file '" + file.string() + "' is damaged (" + c.Reason + "); moved it to '" +
                                   file.string() + ".damaged'; starting from defaults");
        // Looks at the moved entry itself: for the device case that is the link, not /dev/zero
        // behind it.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file.string() + ".damaged")));

        preferences.SetInt("lives", 4);
        EXPECT_TRUE(preferences.Save());
        // The obstacle is out of the way, so the save creates an ordinary file at the same path,
        // which a further backend can load.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        FilePreferencesBackend again(file, Log);
        EXPECT_EQ(Preferences(again).GetInt("lives"), 4);
    }
}

TEST_F(PreferencesFile, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    const fs::path file = Directory / "prefs.json";
    WriteBytes(file, "not json");
    // Every name a copy could take is in use: a folder of the plain name, files of every number.
    fs::create_directories(file.string() + ".damaged");
    // Together with the folder above, this uses up the plain name and the numbers from 1 to
    // MaxDamagedCopies, so no name is left to move the file to.
    for (int number = 1; number <= FilePreferencesBackend::MaxDamagedCopies; ++number) {
        WriteBytes(file.string() + ".damaged." + std::to_string(number), "older");
    }

    FilePreferencesBackend backend(file, Log);
    Preferences preferences(backend);
    const std::vector<std::string> warnings = Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(Has(warnings[0], "could not move it aside")) << warnings[0];
    // Gives SaveIfChanged something to write, so its false below is a refusal to overwrite the
    // file.
    preferences.SetInt("lives", 4);
    EXPECT_FALSE(preferences.Save());
    EXPECT_FALSE(preferences.SaveIfChanged());
    EXPECT_EQ(ReadBytes(file), "not json") << "the player's file is left as it was";
    EXPECT_EQ(ReadBytes(file.string() + ".damaged.1"), "older");
    EXPECT_TRUE(fs::is_directory(file.string() + ".damaged"));
}

TEST_F(PreferencesFile, FailedWriteKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    // Tests may run as root, where a read-only directory still takes writes: every case here fails for real.
    struct Case {
        const char* Name;
        // Builds the obstacle under the given directory and returns the preferences file to save to.
        std::function<fs::path(const fs::path&)> Prepare;
        // A '%' stands for the path of the preferences file, which is known only once Prepare has
        // run; the test fills it in before comparing.
        std::string Reason;
        // An obstacle that must come after the load, which would set it aside as damaged storage.
        std::function<void(const fs::path&)> AfterLoad = {};
    };
    const std::string previous = R"({"version":1,"values":{"lives":{"type":"int","value":1}}})";
    // The cases fail at three stages of a save. Writing fails because the temporary name links to
    // /dev/full, which rejects each write as if the disk were full. Renaming fails because a
    // folder stands at the target. Creating the directory fails because "data" is a regular file.
    const std::vector<Case> cases = {
        {"disk full",
         [&](const fs::path& directory) {
             WriteBytes(directory / "prefs.json", previous);
             fs::create_symlink("/dev/full", directory / "prefs.json.tmp");
             return directory / "prefs.json";
         },
         "writing '%.tmp' failed (No space left on device)"},
        {"target is a directory",
         [&](const fs::path& directory) { return directory / "prefs.json"; },
         "renaming '%.tmp' over it failed (Is a directory)",
         [&](const fs::path& file) { WriteBytes(file / "keep.txt", previous); }},
        {"directory is a regular file",
         [&](const fs::path& directory) {
             WriteBytes(directory / "data", previous);
             return directory / "data" / "prefs.json";
         },
         "creating directory '"},
    };
    // Without this device the link would point nowhere, and the first case would not fail for lack
    // of space.
    ASSERT_TRUE(fs::exists("/dev/full"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path directory = Directory / c.Name;
        fs::create_directories(directory);
        const fs::path file = c.Prepare(directory);
        const fs::path temporary = file.string() + ".tmp";

        FilePreferencesBackend backend(file, Log);
        Preferences preferences(backend);
        // Only the folder case uses this: writing keep.txt below the path turns prefs.json into a
        // folder after the backend has found nothing there.
        if (c.AfterLoad) c.AfterLoad(file);
        std::map<std::string, std::string> before = Snapshot(directory);
        // The link made for the full disk sits at the temporary name and must be gone after the
        // save, so it is not expected in the later snapshot. In the other cases there is no such
        // entry and the erase does nothing.
        before.erase(fs::relative(temporary, directory).string());
        preferences.SetInt("lives", 2);
        // Drops what loading may have logged, so that the count below covers the save alone.
        Sink.Lines.clear();

        EXPECT_FALSE(preferences.Save());
        EXPECT_EQ(Snapshot(directory), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        // A failed save keeps the new value in memory and still marked as unsaved, so a later save
        // can try again.
        EXPECT_EQ(preferences.GetInt("lives"), 2);
        EXPECT_TRUE(preferences.HasUnsavedChanges());

        std::string reason = c.Reason;
        if (const auto at = reason.find('%'); at != std::string::npos) reason.replace(at, 1, file.string());
        const std::vector<std::string> errors = Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("Could not save preferences to '" + file.string() + "': ")) << errors[0];
        EXPECT_TRUE(Has(errors[0], reason)) << errors[0];
    }
}

}  // namespace

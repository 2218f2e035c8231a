/*
 * Writes permission files with known damage into a temporary folder, opens a PermissionStore over
 * them and checks three results: the answers it read, the one warning it logged and what is left
 * on disk. The fixture keeps a single store at a time, and Open() stands for a new run of the app
 * over the same file. The rule under test is that the player's file is not lost: damaged content
 * is moved aside unchanged or, when that is impossible, left in place and not saved over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "platform/android/DesktopPermissions.h"
#include "platform/android/IPermissions.h"
#include "platform/android/PermissionStore.h"
#include "tests/platform/android/AndroidTestSupport.h"

namespace hush::platform {
namespace {

namespace fs = std::filesystem;

using testing::TempDirectory;

// The JSON texts below spell this permission out as android.permission.RECORD_AUDIO, so the
// constant must keep that value for the expected answers to hold.
constexpr std::string_view Microphone = RecordAudioPermission;
constexpr std::string_view Camera = "android.permission.CAMERA";

// Binary mode keeps the bytes as they are, so a moved file can be compared exactly. A file that
// cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before the store opens the file.
void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The store over the folder's permissions file, as a run in prompt mode builds it, with the lines it logged.
class PermissionsFolder : public ::testing::Test {
protected:
    [[nodiscard]] fs::path File() const { return _folder.Path / DesktopPermissions::FileName; }
    // The name of the numbered damaged copy: 0 gives the file name with ".damaged" appended, 1
    // gives ".damaged.1", 2 gives ".damaged.2". The suffix is added with += because / would make
    // it a child of the file.
    [[nodiscard]] fs::path Aside(int copy) const {
        fs::path aside = File();
        aside += copy == 0 ? std::string(".damaged") : ".damaged." + std::to_string(copy);
        return aside;
    }

    // The cases of a table share one fixture, so without this a copy set aside by one case would
    // hold the first name in the next and shift its expected number.
    void EmptyFolder() const {
        fs::remove_all(_folder.Path);
        fs::create_directories(_folder.Path);
    }

    // Drops the old store before the new one reads the file. The sink is attached just while the
    // store is constructed, so _lines holds what loading logged and nothing from a later Set().
    void Open() {
        _store.reset();
        _lines.Lines.clear();
        _log.AddSink(_lines);
        _store = std::make_unique<PermissionStore>(File(), false, _log);
        _log.RemoveSink(_lines);
    }

    // Whether each permission reads as granted; both are denied when never answered.
    [[nodiscard]] std::map<std::string, bool> Answers() const {
        return {{std::string(Microphone), _store->IsGranted(Microphone)}, {std::string(Camera), _store->IsGranted(Camera)}};
    }

    // The whole warning as the store must word it. The noun is singular for exactly one answer, so
    // 0 gives "kept 0 answers".
    [[nodiscard]] std::string DamagedLine(const std::string& faults, int kept, int copy) const {
        return "Permissions file '" + File().string() + "' is damaged (" + faults + "); kept " + std::to_string(kept) +
               (kept == 1 ? " answer" : " answers") + "; moved it to '" + Aside(copy).string() + "'";
    }

    TempDirectory _folder;
    engine::DebugLog _log;
    engine::MemoryLogSink _lines;
    // Declared last and so destroyed first, while the log it was given and the folder still exist.
    std::unique_ptr<PermissionStore> _store;
};

TEST_F(PermissionsFolder, ADamagedFileIsReportedWithLineAndColumnSetAsideAndItsReadableAnswersKept) {
    const struct {
        const char* Name;
        // The nesting case has 100000 brackets each way because a reader that recursed once per
        // level could exhaust the stack there. The entry after it must still be read.
        std::string Text;
        // Faults are joined with "; ", those found while parsing first and those of the entries
        // after. A column is that of the last character read: in "[1e400]" the number fills
        // columns 2 to 6, so column 6 is reported. An empty file has read nothing and gives column
        // 0.
        std::string Faults;
        bool Microphone;
        bool Camera;
        // Tells a stored denial from no answer at all, which the two flags cannot. The file cut
        // short keeps one "denied", so both flags are false but the count is 1; the unknown
        // version has a readable entry and still keeps 0.
        int Kept;
    } cases[] = {
        {"a number too large for JSON in one entry",
         "{\"version\": 1, \"values\": {\n"
         "    \"android.permission.CAMERA\": {\"type\": \"string\", \"value\": 1e400},\n"
         "    \"android.permission.RECORD_AUDIO\": {\"type\": \"string\", \"value\": \"granted\"}}}\n",
         "line 2, column 66: number overflow parsing '1e400'; 'android.permission.CAMERA' is not \"granted\" or "
         "\"denied\"",
         true, false, 1},
        {"numbers too large for JSON of both signs, around a good entry",
         "{\"version\": 1, \"values\": {\"a\": -1e400,\n"
         "\"android.permission.CAMERA\": {\"type\": \"string\", \"value\": \"granted\"},\n"
         "\"b\": {\"type\": 1e999, \"value\": \"granted\"}}}",
         "line 1, column 37: number overflow parsing '-1e400'; line 3, column 19: number overflow parsing '1e999'; "
         "'a' is not an object with 'type' and 'value'; 'b' is not \"granted\" or \"denied\"",
         false, true, 1},
        {"a file cut short keeps the entries before the cut",
         "{\"version\": 1, \"values\": {\"android.permission.RECORD_AUDIO\": {\"type\": \"string\", \"value\": "
         "\"denied\"},\n\"android.permission.CAMERA\": {\"type\": \"string\", \"val",
         "line 2, column 52: syntax error while parsing object key - invalid string: missing closing quote; last "
         "read: '\"val'; expected string literal",
         false, false, 1},
        {"not JSON at all", "granted\n",
         "line 1, column 1: syntax error while parsing value - invalid literal; last read: 'g'", false, false, 0},
        {"an empty file", "",
         "line 1, column 0: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal",
         false, false, 0},
        {"an entry of another kind beside a good one",
         R"({"version": 1, "values": {"android.permission.RECORD_AUDIO": {"type": "int", "value": 1},
             "android.permission.CAMERA": {"type": "string", "value": "granted"}}})",
         "'android.permission.RECORD_AUDIO' is not \"granted\" or \"denied\"", false, true, 1},
        {"a permission given twice: the first counts",
         R"({"version": 1, "values": {"android.permission.RECORD_AUDIO": {"type": "string", "value": "denied"},
             "android.permission.RECORD_AUDIO": {"type": "string", "value": "granted"}}})",
         "'android.permission.RECORD_AUDIO' is given twice; the first counts", false, false, 1},
        {"an entry nested a hundred thousand deep beside a good one",
         R"({"version": 1, "values": {"x": )" + std::string(100000, '[') + std::string(100000, ']') +
             R"(, "android.permission.CAMERA": {"type": "string", "value": "granted"}}})",
         "'x' is not an object with 'type' and 'value'", false, true, 1},
        {"a version this build does not know",
         R"({"version": 2, "values": {"android.permission.RECORD_AUDIO": {"type": "string", "value": "granted"}}})",
         "'version' is missing or not 1", false, false, 0},
        {"a top level that is not an object", "[1e400]",
         "line 1, column 6: number overflow parsing '1e400'; the top level is not a JSON object", false, false, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EmptyFolder();
        WriteAll(File(), each.Text);

        Open();
        EXPECT_EQ(Answers(), (std::map<std::string, bool>{{std::string(Microphone), each.Microphone},
                                                          {std::string(Camera), each.Camera}}));
        // Fatal, because the next lines index the first entry. It also pins that several faults in
        // one file make one warning.
        ASSERT_EQ(_lines.Lines.size(), 1u);
        EXPECT_EQ(_lines.Lines[0].Level, engine::LogLevel::Warning);
        EXPECT_EQ(_lines.Lines[0].Text, DamagedLine(each.Faults, each.Kept, 0));
        EXPECT_EQ(ReadAll(Aside(0)), each.Text) << "the damaged file is kept as it was";

        // What was kept is in a clean file at once: the next run reads it without a word.
        EXPECT_EQ(fs::exists(File()), each.Kept > 0);
        const auto answers = Answers();
        Open();
        EXPECT_EQ(Answers(), answers);
        EXPECT_TRUE(_lines.Lines.empty());
        // A second copy would mean that the rewritten file was itself taken for damaged.
        EXPECT_FALSE(fs::exists(Aside(1)));
    }
}

TEST_F(PermissionsFolder, EachDamagedCopyTakesAFreeNumberAndNoneIsReplaced) {
    // Something else already has the first name: a folder, as the player may have left it.
    fs::create_directories(Aside(0));
    // The number overflows and the entry is no object either, so nothing is kept. Copy 0 is taken
    // by the folder, so the file goes to ".damaged.1".
    const std::string first = R"({"version": 1, "values": {"android.permission.CAMERA": 1e400}})";
    WriteAll(File(), first);
    Open();
    EXPECT_EQ(_lines.Lines.at(0).Text,
              DamagedLine("line 1, column 60: number overflow parsing '1e400'; 'android.permission.CAMERA' is not an "
                          "object with 'type' and 'value'",
                          0, 1));

    // No permissions file exists at this point, so this answer creates a clean one. Adding text
    // after its closing brace then damages it while the document before stays complete.
    _store->Set(Microphone, true);
    const std::string second = ReadAll(File()) + "garbage";
    WriteAll(File(), second);
    Open();
    EXPECT_EQ(_lines.Lines.at(0).Level, engine::LogLevel::Warning);
    EXPECT_TRUE(_lines.Lines.at(0).Text.ends_with("moved it to '" + Aside(2).string() + "'"));
    EXPECT_TRUE(fs::is_directory(Aside(0)));
    EXPECT_TRUE(fs::is_empty(Aside(0)));
    EXPECT_EQ(ReadAll(Aside(1)), first);
    EXPECT_EQ(ReadAll(Aside(2)), second);
    EXPECT_TRUE(_store->IsGranted(Microphone)) << "the whole document before the garbage was read";
}

TEST_F(PermissionsFolder, WhatIsNotARegularFileOfASaneSizeIsSetAsideWithoutBlocking) {
    const struct {
        const char* Name;
        // Puts the unusual thing at the given path. An ASSERT inside leaves just the lambda, not
        // the test.
        std::function<void(const fs::path&)> Make;
        std::string Fault;
    } cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "it is not a regular file"},
        {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, "it is not a regular file"},
        {"a file over 1 MiB",
         [](const fs::path& file) {
             // The JSON is valid and 28 bytes long, and the spaces after it alone fill the limit.
             // The file is thus 28 bytes too large, and its size is the one thing wrong with it.
             WriteAll(file, R"({"version": 1, "values": {}})" + std::string(MaxPermissionsFileBytes, ' '));
         },
         "it is larger than 1048576 bytes"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        EmptyFolder();
        each.Make(File());

        // Opening a FIFO for reading waits until a writer appears, so a store that opened the path
        // before checking its kind would hang here.
        Open();
        ASSERT_EQ(_lines.Lines.size(), 1u);
        EXPECT_EQ(_lines.Lines[0].Text, DamagedLine(each.Fault, 0, 0));
        EXPECT_FALSE(fs::exists(File()));
        // Looks at the entry itself without opening it, which suits a FIFO as well as a folder or
        // a file.
        EXPECT_TRUE(fs::exists(fs::symlink_status(Aside(0))));

        _store->Set(Microphone, true);
        Open();
        EXPECT_TRUE(_store->IsGranted(Microphone)) << "a clean file takes its place";
    }
}

TEST_F(PermissionsFolder, AFileThatCannotBeSetAsideIsNeverOverwritten) {
    // Takes every name the store may try, from ".damaged" to ".damaged.99", so no free one is
    // left.
    for (int copy = 0; copy < MaxDamagedCopies; ++copy) WriteAll(Aside(copy), "an earlier copy");
    const std::string damaged = R"({"version": 1, "values": {"android.permission.CAMERA": {"type": "string",
        "value": "granted"}, "android.permission.RECORD_AUDIO": {"type": "string", "value": 1e400}}})";
    WriteAll(File(), damaged);

    Open();
    ASSERT_EQ(_lines.Lines.size(), 1u);
    EXPECT_TRUE(_lines.Lines[0].Text.ends_with(
        "kept 1 answer; could not move it aside (it has 100 damaged copies already), so it is left as it is and this "
        "run's answers are not saved"))
        << _lines.Lines[0].Text;
    EXPECT_TRUE(_store->IsGranted(Camera));

    _store->Set(Microphone, true);
    EXPECT_TRUE(_store->IsGranted(Microphone)) << "for this run";
    // The new answer lives in memory alone. Neither a changed file nor a ".tmp" beside it may show
    // that a save was tried.
    EXPECT_EQ(ReadAll(File()), damaged);
    EXPECT_FALSE(fs::exists(fs::path(File()) += ".tmp"));
}

}  // namespace
}  // namespace hush::platform

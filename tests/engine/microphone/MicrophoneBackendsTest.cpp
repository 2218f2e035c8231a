/*
 * Checks how the text that chooses a microphone is turned into a backend or refused. Bad choices
 * sit in tables and go through MakeMicrophoneBackend, which must throw a MicrophoneError with the
 * expected text; good ones are checked by the values they parse to or by the device their backend
 * lists. The file cases first write small broken files to a test folder, because a file is opened
 * and judged when the backend is made, not when a recording starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/microphone/LoopbackMicrophone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SynthMicrophone.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"

namespace hush::engine {
namespace {

using testing::WavLayout;

// Message is compared in full, so a change to any wording in the parser has to be made here too.
struct BadChoice {
    std::string Choice;
    std::string Message;
};

// Taking the table by reference to an array lets N be deduced from it. ADD_FAILURE and EXPECT_EQ
// do not end the test, so one bad case does not hide the next; an exception of another type would
// leave the loop and skip the rest.
template <std::size_t N>
void ExpectRefused(const BadChoice (&cases)[N]) {
    DebugLog log;
    for (const BadChoice& bad : cases) {
        SCOPED_TRACE(bad.Choice);
        try {
            (void)MakeMicrophoneBackend(bad.Choice, log);
            // Reached only if the choice did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const MicrophoneError& error) {
            // Message is a std::string, so the texts are compared and not two pointers.
            EXPECT_EQ(error.what(), bad.Message);
        }
    }
}

TEST(MicrophoneBackends, BadValuesAreRefusedWithAMessageThatSaysWhatIsAccepted) {
    // The common ending of the synth messages, joined on so that the cases below show just what
    // differs.
    const std::string expected =
        " (expected AMP@T,AMP@T,... with 0 <= AMP <= 1 and times T >= 0 in seconds, not decreasing)";
    // Matching is strict: upper case is not folded, a space is not trimmed, a trailing comma
    // counts as an empty segment, and the whole text must be a number, so '1s' is refused although
    // it starts with one. Times may not go back, so 0.4@1 after 0.5@2 is refused.
    const BadChoice cases[] = {
        {"",
         "unknown microphone '' (expected default, none, file:PATH, synth:AMP@T,AMP@T,... or loopback:DELAY_MS,GAIN)"},
        {"DEFAULT",
         "unknown microphone 'DEFAULT' (expected default, none, file:PATH, synth:AMP@T,AMP@T,... or "
         "loopback:DELAY_MS,GAIN)"},
        {"mic:0.5",
         "unknown microphone 'mic:0.5' (expected default, none, file:PATH, synth:AMP@T,AMP@T,... or "
         "loopback:DELAY_MS,GAIN)"},
        {"file:", "microphone 'file:': no path after 'file:'"},
        {"synth:", "microphone 'synth:': no segment given" + expected},
        {"synth:0.5", "microphone 'synth:0.5': segment '0.5' is not AMP@T" + expected},
        {"synth:x@1", "microphone 'synth:x@1': segment 'x@1': the amplitude is not a number from 0 to 1" + expected},
        {"synth:1.5@0",
         "microphone 'synth:1.5@0': segment '1.5@0': the amplitude is not a number from 0 to 1" + expected},
        {"synth:-0.1@0",
         "microphone 'synth:-0.1@0': segment '-0.1@0': the amplitude is not a number from 0 to 1" + expected},
        {"synth:nan@0",
         "microphone 'synth:nan@0': segment 'nan@0': the amplitude is not a number from 0 to 1" + expected},
        {"synth:0.5@",
         "microphone 'synth:0.5@': segment '0.5@': the time is not a number of seconds from 0 on" + expected},
        {"synth:0.5@-1",
         "microphone 'synth:0.5@-1': segment '0.5@-1': the time is not a number of seconds from 0 on" + expected},
        {"synth:0.5@inf",
         "microphone 'synth:0.5@inf': segment '0.5@inf': the time is not a number of seconds from 0 on" + expected},
        {"synth:0.5@1s",
         "microphone 'synth:0.5@1s': segment '0.5@1s': the time is not a number of seconds from 0 on" + expected},
        {"synth:0.5@2,0.4@1",
         "microphone 'synth:0.5@2,0.4@1': segment '0.4@1' starts before the segment ahead of it" + expected},
        {"synth:0.5@1,", "microphone 'synth:0.5@1,': segment '' is not AMP@T" + expected},
        {"synth: 0.5@1",
         "microphone 'synth: 0.5@1': segment ' 0.5@1': the amplitude is not a number from 0 to 1" + expected},
    };
    ExpectRefused(cases);
}

TEST(MicrophoneBackends, GoodScriptsReadAsTheirSegments) {
    // The amplitude stands before the @ and the start time in seconds after it: 0.4 from 0 s on,
    // then 0.6 from 20 s on.
    EXPECT_EQ(ParseSynthScript("0.4@0,0.6@20"), (std::vector<SynthSegment>{{0.4f, 0.0}, {0.6f, 20.0}}));
    EXPECT_EQ(ParseSynthScript("0@0,1@1.5,0.25@1.5"), (std::vector<SynthSegment>{{0.f, 0.0}, {1.f, 1.5}, {0.25f, 1.5}}))
        << "equal times are allowed; the later segment wins";
    // Exponents are accepted on both sides: 1e-1 is 0.1 and 2.5e1 is 25 seconds.
    EXPECT_EQ(ParseSynthScript("1e-1@2.5e1"), (std::vector<SynthSegment>{{0.1f, 25.0}}));
}

TEST(MicrophoneBackends, EachKindListsItsDevice) {
    const auto folder = testing::MicrophoneTestFolder();
    const auto wav = folder / "ok.wav";
    // The default layout, 16-bit mono PCM, with three samples. The file has to exist before the
    // 'file:' choice below is made.
    testing::WriteBytes(wav, testing::WavBytes({}, testing::Pcm16Data({1, 2, 3})));
    DebugLog log;
    // 'none' still yields a backend object, one with an empty device list, not a null pointer.
    EXPECT_TRUE(MakeMicrophoneBackend("none", log)->Devices().empty());
    EXPECT_EQ(MakeMicrophoneBackend("synth:0.5@0", log)->Devices(), std::vector<std::string>{"Synthetic microphone"});
    EXPECT_EQ(MakeMicrophoneBackend("file:" + wav.string(), log)->Devices(),
              std::vector<std::string>{"File microphone"});
}

// Reason is only the start of the expected text that follows the quoted choice.
struct BadFile {
    const char* Name;
    std::vector<unsigned char> Bytes;
    std::string Reason;
};

TEST(MicrophoneBackends, FilesThatAreNotSoundAreRefusedBeforeTheGameStarts) {
    const auto pcm = testing::Pcm16Data({1, 2, 3, 4});
    std::vector<unsigned char> noData = testing::WavBytes({}, {});
    // An empty WAV from WavBytes has 44 bytes: 12 of RIFF header, 24 of format chunk and 8 of data
    // chunk header. Cutting it to 36 takes away the data chunk altogether.
    noData.resize(12 + 8 + 16);  // header and the format chunk only
    // Ends at the colon, because the details after it are not compared.
    const std::string notSound = "it is not a sound file libsndfile reads (WAV, FLAC, Ogg Vorbis): ";
    // Each case breaks at a different depth: no bytes, no RIFF header, a RIFF file of another
    // kind, no data chunk, a format tag that is refused, and zero channels.
    const BadFile cases[] = {
        {"empty.wav", {}, notSound},
        {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, notSound},
        {"avi.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, notSound},
        {"nodata.wav", noData, notSound},
        {"alaw7.wav", testing::WavBytes({.FormatTag = 0x77, .Bits = 8}, pcm), notSound},
        {"silent.wav", testing::WavBytes({.Channels = 0}, pcm), notSound},
    };
    const auto folder = testing::MicrophoneTestFolder();
    DebugLog log;
    // Shared by the broken files and the two path cases below. The message repeats the path as it
    // was given, so the expected text is built from the same string.
    auto refused = [&](const std::filesystem::path& path, const std::string& reason) {
        SCOPED_TRACE(path.string());
        try {
            (void)MakeMicrophoneBackend("file:" + path.string(), log);
            ADD_FAILURE() << "accepted";
        } catch (const MicrophoneError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("microphone 'file:" + path.string() + "': " + reason));
        }
    };
    for (const BadFile& bad : cases) {
        testing::WriteBytes(folder / bad.Name, bad.Bytes);
        refused(folder / bad.Name, bad.Reason);
    }
    // No case above writes a file of this name. A missing path and a folder have their own
    // messages, apart from the one for unreadable sound.
    refused(folder / "missing.wav", "the file does not exist");
    refused(folder, "it is a folder, not a file");
}

TEST(MicrophoneBackends, LoopbackPathsReadAsDelayGainAndVoice) {
    // The first comma parts the delay from the gain and the '+' starts the voice, whose own commas
    // part its segments: 35 ms, gain 0.8, then 0.6 from 4 s and 0 from 4.5 s.
    const LoopbackPath path = ParseLoopbackPath("35,0.8+0.6@4,0@4.5");
    EXPECT_DOUBLE_EQ(path.DelayMilliseconds, 35.0);
    EXPECT_FLOAT_EQ(path.Gain, 0.8f);
    EXPECT_EQ(path.Voice, (std::vector<SynthSegment>{{0.6f, 4.0}, {0.f, 4.5}}));
    // Both lower limits are accepted, and without a '+' there is no voice.
    EXPECT_TRUE(ParseLoopbackPath("0,0").Voice.empty());
    const std::string expected = " (expected DELAY_MS,GAIN[+AMP@T,...] with 0 <= DELAY_MS <= 1000 and 0 <= GAIN <= 10)";
    // Each limit is tried from outside, with -1 below 0 and 11 above 10. In '40,x+0.5@0' the voice
    // is good, and the text before the '+' is what fails.
    const BadChoice cases[] = {
        {"loopback:", "microphone 'loopback:': '' is not DELAY_MS,GAIN" + expected},
        {"loopback:40", "microphone 'loopback:40': '40' is not DELAY_MS,GAIN" + expected},
        {"loopback:-1,1",
         "microphone 'loopback:-1,1': the delay is not a number of milliseconds from 0 to 1000" + expected},
        {"loopback:40,11", "microphone 'loopback:40,11': the gain is not a number from 0 to 10" + expected},
        {"loopback:40,x+0.5@0", "microphone 'loopback:40,x+0.5@0': the gain is not a number from 0 to 10" + expected},
    };
    ExpectRefused(cases);
    DebugLog log;
    // 'oops' has no @ and so is no segment. Only the type of the exception is checked here, not
    // its text.
    EXPECT_THROW((void)MakeMicrophoneBackend("loopback:40,1+oops", log), MicrophoneError) << "a bad voice";
    EXPECT_EQ(MakeMicrophoneBackend("loopback:40,1", log)->Devices(), std::vector<std::string>{"Loopback microphone"});
}

}  // namespace
}  // namespace hush::engine

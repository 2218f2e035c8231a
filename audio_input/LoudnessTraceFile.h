#pragma once

#include <filesystem>
#include <fstream>

#include "core/ILoudnessTrace.h"
#include "core/LaunchOptions.h"
#include "engine/Container.h"

namespace hush::engine {
class DebugLog;
}

namespace hush {

// The loudness of every game of a run as CSV (the command line's --loudness-trace), one row per physics step:
//   game,time,raw,sensitivity,meter,paused,event
// `game` counts the games of the run from 1, `time` is seconds since the game began, `paused` is 1 for a reading
// that could not lose, `event` names what happened at that step ("lose", "win", "scare", "microphone_lost",
// "microphone_back", joined by "+"), empty for most. A file that cannot be made, or a write that fails, is one error
// line; the game goes on and nothing more is written. One app-wide instance; without a file it does nothing.
class LoudnessTraceFile {
public:
    using Inject = engine::Constructor<LaunchOptions&, engine::DebugLog&>;
    LoudnessTraceFile(LaunchOptions& launch, engine::DebugLog& log);

    // A new game begins: its number.
    [[nodiscard]] int BeginGame() { return ++_games; }
    void Write(int game, const LoudnessStep& step);
    // At the end of each game, so a game that ended is on disk.
    void Flush();
    [[nodiscard]] bool IsWriting() const { return _out.is_open() && !_failed; }

private:
    void Fail(const char* what);

    std::filesystem::path _path;
    engine::DebugLog& _log;
    std::ofstream _out;
    bool _failed = false;
    int _games = 0;
};

}  // namespace hush

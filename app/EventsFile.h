#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "engine/DebugLog.h"

namespace hush::app {

// The run's events file (--events): one JSON object per line for every debug log line, analytics event, completed
// scene load and script snapshot, each stamped with the game time and frame at the moment of writing. Every line is
// flushed as it is written, so a crash loses none that came before it. Main thread only. docs/scripting.md has the
// format.
class EventsFile final : public engine::ILogSink {
public:
    // Creates or truncates the file; Good() tells whether that worked.
    EventsFile(const std::filesystem::path& path, std::function<engine::LogStamp()> stamp);
    // Writes into a stream the caller owns (tests).
    EventsFile(std::ostream& out, std::function<engine::LogStamp()> stamp);
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    // True while the file is open and every line so far was written; false after a failed write (a full disk).
    [[nodiscard]] bool Good() const { return _out->good(); }

    // {"kind":"log"}: a debug log line; add the file to the engine's log as a sink.
    void Write(engine::LogLevel level, std::string_view text) override;
    // {"kind":"analytics"}: an event name as it was handed to the analytics SDK.
    void Analytics(std::string_view name);
    // {"kind":"scene"}: a scene load has completed.
    void SceneLoaded(std::string_view name);
    // {"kind":"snapshot"}: `objects` and `render` as Snapshot.h builds them, taken in the scene `scene`; a null
    // `render` writes no "render" key.
    void Snapshot(std::string_view label, std::string_view scene, nlohmann::ordered_json objects,
                  nlohmann::ordered_json render = nullptr);

private:
    [[nodiscard]] nlohmann::ordered_json Line(std::string_view kind) const;
    void WriteLine(const nlohmann::ordered_json& line);

    std::ofstream _file;
    std::ostream* _out;
    std::function<engine::LogStamp()> _stamp;
    // Log lines go through the engine's own JSON-lines sink, so their format cannot drift from it.
    engine::JsonLinesLogSink _logLines;
};

}  // namespace hush::app

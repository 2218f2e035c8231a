/*
 * Builds each event as an ordered JSON object that opens with the stamp and the kind, adds the
 * event's own fields and hands it to WriteLine, which emits it on one line. Debug log lines take
 * another path: the engine's sink formats them, but into the same stream and with the same stamp
 * callback.
 */
#include "app/EventsFile.h"

#include <string>
#include <utility>

namespace hush::app {

// Members are initialized in declaration order, so _file is constructed before _out and _logLines
// are given it, and _stamp is filled before it is passed on.
EventsFile::EventsFile(const std::filesystem::path& path, std::function<engine::LogStamp()> stamp)
    : _file(path, std::ios::trunc), _out(&_file), _stamp(std::move(stamp)), _logLines(_file, _stamp) {}

EventsFile::EventsFile(std::ostream& out, std::function<engine::LogStamp()> stamp)
    : _out(&out), _stamp(std::move(stamp)), _logLines(out, _stamp) {}

void EventsFile::Write(engine::LogLevel level, std::string_view text) { _logLines.Write(level, text); }

void EventsFile::Analytics(std::string_view name) {
    nlohmann::ordered_json line = Line("analytics");
    line["name"] = std::string(name);
    WriteLine(line);
}

void EventsFile::SceneLoaded(std::string_view name) {
    nlohmann::ordered_json line = Line("scene");
    line["name"] = std::string(name);
    WriteLine(line);
}

void EventsFile::Snapshot(std::string_view label, std::string_view scene, nlohmann::ordered_json objects,
                          nlohmann::ordered_json render) {
    nlohmann::ordered_json line = Line("snapshot");
    line["label"] = std::string(label);
    line["scene"] = std::string(scene);
    line["objects"] = std::move(objects);
    if (!render.is_null()) line["render"] = std::move(render);
    WriteLine(line);
}

nlohmann::ordered_json EventsFile::Line(std::string_view kind) const {
    // Without a callback the stamp is a default-constructed one, so "t" and "frame" still appear.
    const engine::LogStamp stamp = _stamp ? _stamp() : engine::LogStamp{};
    nlohmann::ordered_json line;
    line["t"] = stamp.Time;
    line["frame"] = stamp.Frame;
    line["kind"] = std::string(kind);
    return line;
}

void EventsFile::WriteLine(const nlohmann::ordered_json& line) {
    // As JsonLinesLogSink does: invalid UTF-8 (a name or a label text) is replaced rather than thrown on.
    *_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    _out->flush();
}

}  // namespace hush::app

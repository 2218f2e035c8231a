/*
 * Hands a log line to the attached sinks in the order they were added; with no sinks the line is
 * dropped. The console sink writes text to a stream, the memory sink answers questions about the
 * lines it kept, and the JSON sink writes one stamped object per line.
 */
#include "engine/DebugLog.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace hush::engine {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void DebugLog::Write(LogLevel level, std::string_view text) {
    // A sink may not add or remove sinks while writing, so a plain walk is safe.
    for (ILogSink* sink : _sinks) sink->Write(level, text);
}

void DebugLog::AddSink(ILogSink& sink) {
    // Compared by address, so a sink added twice still gets each line once.
    if (std::find(_sinks.begin(), _sinks.end(), &sink) == _sinks.end()) _sinks.push_back(&sink);
}

void DebugLog::RemoveSink(ILogSink& sink) { std::erase(_sinks, &sink); }

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Info) {
        _out << text << '\n';
    } else {
        _out << '[' << LogLevelName(level) << "] " << text << '\n';
    }
}

std::vector<std::string> MemoryLogSink::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(Lines.size());
    for (const LogLine& line : Lines) texts.push_back(line.Text);
    return texts;
}

bool MemoryLogSink::Contains(std::string_view text) const {
    // Matches a whole line, not a part of one: "door" does not find "door open".
    return std::any_of(Lines.begin(), Lines.end(), [&](const LogLine& line) { return line.Text == text; });
}

void JsonLinesLogSink::Write(LogLevel level, std::string_view text) {
    // Without a stamp function the line carries time 0 and frame 0, since calling an empty
    // std::function would throw.
    const LogStamp stamp = _stamp ? _stamp() : LogStamp{};
    // The ordered type keeps the keys in the order they are set below.
    nlohmann::ordered_json line;
    line["t"] = stamp.Time;
    line["frame"] = stamp.Frame;
    line["kind"] = "log";
    line["level"] = LogLevelName(level);
    line["text"] = std::string(text);
    // Invalid UTF-8 in a log text is replaced rather than thrown on.
    _out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed per line, so the lines already written survive a crash of the process.
    _out.flush();
}

}  // namespace hush::engine

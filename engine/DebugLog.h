#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hush::engine {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] std::string_view LogLevelName(LogLevel level);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// The game's debug log: info, warning and error lines, fanned out to sinks.
class DebugLog {
public:
    void Log(std::string_view text) { Write(LogLevel::Info, text); }
    void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
    void LogError(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // Sinks are not owned; a sink must be removed before it dies.
    void AddSink(ILogSink& sink);
    void RemoveSink(ILogSink& sink);

private:
    std::vector<ILogSink*> _sinks;
};

// Writes "[warning] text" style lines to a stream (stderr by default in the app).
class ConsoleLogSink final : public ILogSink {
public:
    explicit ConsoleLogSink(std::ostream& out) : _out(out) {}
    void Write(LogLevel level, std::string_view text) override;

private:
    std::ostream& _out;
};

struct LogLine {
    LogLevel Level;
    std::string Text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Keeps every line so tests can read the exact texts.
class MemoryLogSink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view text) override { Lines.push_back({level, std::string(text)}); }
    [[nodiscard]] std::vector<std::string> Texts() const;
    [[nodiscard]] bool Contains(std::string_view text) const;

    std::vector<LogLine> Lines;
};

// One JSON object per line: {"t":..,"frame":..,"kind":"log","level":"..","text":".."}.
// The stamp gives the game time in seconds and the frame number at the moment of writing.
struct LogStamp {
    double Time = 0.0;
    long long Frame = 0;
};

class JsonLinesLogSink final : public ILogSink {
public:
    JsonLinesLogSink(std::ostream& out, std::function<LogStamp()> stamp) : _out(out), _stamp(std::move(stamp)) {}
    void Write(LogLevel level, std::string_view text) override;

private:
    std::ostream& _out;
    std::function<LogStamp()> _stamp;
};

}  // namespace hush::engine

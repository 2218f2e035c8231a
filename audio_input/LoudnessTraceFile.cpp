/*
 * Formats loudness steps as CSV rows and appends them to the file named in the launch options. The
 * constructor opens the file and writes the header; after that each row is built in a stack buffer
 * and handed to the stream in one write. Every stream operation is checked, and the first failure
 * goes through Fail, which makes IsWriting false and so turns later calls into no-ops.
 */
#include "audio_input/LoudnessTraceFile.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "engine/DebugLog.h"

namespace hush {

namespace {

constexpr const char* Header = "game,time,raw,sensitivity,meter,paused,event\n";

struct EventName {
    std::uint8_t Bit;
    std::string_view Name;
};
// The order here is the order of names in a row: a step with both the scare and the lose bit reads
// "lose+scare", whichever came first.
constexpr EventName EventNames[] = {
    {LoudnessEventLose, "lose"},
    {LoudnessEventWin, "win"},
    {LoudnessEventScare, "scare"},
    {LoudnessEventMicrophoneLost, "microphone_lost"},
    {LoudnessEventMicrophoneBack, "microphone_back"},
};

// Appends to a fixed buffer: a row is formatted without touching the heap.
class Row {
public:
    // If a number does not fit, to_chars returns the end of the buffer, so the row counts as full
    // and later text is dropped.
    void Int(int value) { Advance(std::to_chars(_at, End(), value).ptr); }
    void Fixed(float value, int decimals) {
        Advance(std::to_chars(_at, End(), value, std::chars_format::fixed, decimals).ptr);
    }
    // The fewest digits that read back as the same float.
    void Shortest(float value) { Advance(std::to_chars(_at, End(), value == 0.f ? 0.f : value).ptr); }
    // Text past the end of the buffer is cut off, never written beyond it.
    void Text(std::string_view text) {
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(End() - _at));
        std::memcpy(_at, text.data(), count);
        _at += count;
    }
    void Char(char c) {
        if (_at < End()) *_at++ = c;
    }
    [[nodiscard]] std::string_view View() const {
        return {_buffer.data(), static_cast<std::size_t>(_at - _buffer.data())};
    }

private:
    char* End() { return _buffer.data() + _buffer.size(); }
    void Advance(char* to) { _at = to; }

    std::array<char, 192> _buffer{};
    // Points into this object's own buffer, so a copied Row would go on writing into the
    // original's.
    char* _at = _buffer.data();
};

}  // namespace

LoudnessTraceFile::LoudnessTraceFile(LaunchOptions& launch, engine::DebugLog& log)
    : _path(launch.LoudnessTraceFile), _log(log) {
    if (_path.empty()) return;
    // Fail reads errno for its reason, so a value left by some earlier call must not be taken for
    // this one's.
    errno = 0;
    _out.open(_path, std::ios::binary | std::ios::trunc);
    if (!_out) {
        Fail("cannot be made");
        return;
    }
    _out << Header;
    // The header may still sit in the stream's buffer; flushing brings out a write failure now,
    // before the first game.
    Flush();
}

void LoudnessTraceFile::Write(int game, const LoudnessStep& step) {
    if (!IsWriting()) return;
    Row row;
    row.Int(game);
    row.Char(',');
    row.Fixed(step.Time, 3);
    row.Char(',');
    // Negative zero compares equal to zero, so Shortest writes it as 0, not -0.
    row.Shortest(step.Raw);
    row.Char(',');
    row.Shortest(step.Sensitivity);
    row.Char(',');
    row.Shortest(step.Meter);
    row.Char(',');
    row.Char(step.Paused ? '1' : '0');
    row.Char(',');
    bool first = true;
    for (const EventName& event : EventNames) {
        if ((step.Events & event.Bit) == 0) continue;
        if (!first) row.Char('+');
        row.Text(event.Name);
        first = false;
    }
    row.Char('\n');
    const std::string_view text = row.View();
    errno = 0;
    _out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!_out) Fail("could not be written to");
}

void LoudnessTraceFile::Flush() {
    if (!IsWriting()) return;
    errno = 0;
    _out.flush();
    if (!_out) Fail("could not be written to");
}

void LoudnessTraceFile::Fail(const char* what) {
    _failed = true;
    // Read before the strings below are built, since their allocations may change errno.
    const int error = errno;
    const std::string reason = error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string();
    _log.LogError("Loudness trace: the file '" + _path.string() + "' " + what + reason +
                  "; the game goes on without it");
}

}  // namespace hush

#pragma once

#include <cstddef>
#include <cstdint>

namespace hush {

// What happened at a step of the loudness trace, as bits.
enum LoudnessEvent : std::uint8_t {
    LoudnessEventNone = 0,
    LoudnessEventLose = 1 << 0,
    LoudnessEventWin = 1 << 1,
    // A scare was released.
    LoudnessEventScare = 1 << 2,
    LoudnessEventMicrophoneLost = 1 << 3,
    LoudnessEventMicrophoneBack = 1 << 4,
};

// The meter's reading of one physics step of the current game.
struct LoudnessStep {
    // Seconds of game time since the game began (the scene's first step is 0.02 s at the default step).
    float Time = 0.f;
    // Mean absolute sample value, 0 to 1.
    float Raw = 0.f;
    float Sensitivity = 0.f;
    // Meter units: raw × sensitivity, small values gated to 0; what the limit is held against.
    float Meter = 0.f;
    // The reading could not lose the game.
    bool Paused = false;
    std::uint8_t Events = LoudnessEventNone;
};

// The loudness of the current game, step by step, for the screens that show it afterwards. Holds the most recent
// Capacity() steps; older ones are dropped.
class ILoudnessTrace {
public:
    virtual ~ILoudnessTrace() = default;
    // Steps held, oldest first.
    [[nodiscard]] virtual std::size_t Count() const = 0;
    [[nodiscard]] virtual const LoudnessStep& At(std::size_t index) const = 0;
    [[nodiscard]] virtual std::size_t Capacity() const = 0;
    // Meter units: a value above the limit loses; the meter's full scale.
    [[nodiscard]] virtual float Limit() const = 0;
    [[nodiscard]] virtual float FullScale() const = 0;
};

}  // namespace hush

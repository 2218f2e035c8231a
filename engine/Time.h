#pragma once

#include <cstdint>

namespace hush::engine {

// Game time of one engine. Written by the loop only; everyone else reads.
class Time {
public:
    // Seconds of the current hook: the physics step's duration inside a physics step, the frame's otherwise.
    [[nodiscard]] float DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
    [[nodiscard]] float FrameDeltaTime() const { return _deltaTime; }
    [[nodiscard]] float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    [[nodiscard]] float FixedDeltaTime() const { return _fixedDeltaTime; }
    [[nodiscard]] float TimeScale() const { return _timeScale; }
    [[nodiscard]] float MaximumDeltaTime() const { return _maximumDeltaTime; }
    // Scaled seconds since the engine started, advanced per frame (and per step inside a step).
    [[nodiscard]] double TimeSinceStart() const { return _time; }
    [[nodiscard]] double UnscaledTimeSinceStart() const { return _unscaledTime; }
    [[nodiscard]] std::int64_t FrameCount() const { return _frameCount; }
    [[nodiscard]] std::int64_t FixedStepCount() const { return _fixedStepCount; }
    [[nodiscard]] bool InFixedStep() const { return _inFixedStep; }

    void SetTimeScale(float scale) { _timeScale = scale < 0.f ? 0.f : scale; }
    // The step never drops below a millisecond, and the frame cap never below one step.
    void SetFixedDeltaTime(float seconds) {
        _fixedDeltaTime = seconds < 0.001f ? 0.001f : seconds;
        if (_maximumDeltaTime < _fixedDeltaTime) _maximumDeltaTime = _fixedDeltaTime;
    }
    void SetMaximumDeltaTime(float seconds) {
        _maximumDeltaTime = seconds < _fixedDeltaTime ? _fixedDeltaTime : seconds;
    }

private:
    friend class Engine;

    float _deltaTime = 0.f;
    float _unscaledDeltaTime = 0.f;
    float _fixedDeltaTime = 0.02f;
    float _timeScale = 1.f;
    float _maximumDeltaTime = 0.33333334f;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    double _accumulator = 0.0;
    std::int64_t _frameCount = 0;
    std::int64_t _fixedStepCount = 0;
    bool _inFixedStep = false;
};

}  // namespace hush::engine

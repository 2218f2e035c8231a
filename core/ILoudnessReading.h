#pragma once

namespace hush {

// How the microphone's loudness of a step is read: the mean of the newest samples (the default), or the highest
// mean of a window anywhere in what was captured since the previous step, so that a short sound between two
// steps is never missed. The choice is the player's, kept between runs.
class ILoudnessReading {
public:
    virtual ~ILoudnessReading() = default;
    [[nodiscard]] virtual bool IsPeakReading() const = 0;
    virtual void SetPeakReading(bool on) = 0;
};

}  // namespace hush

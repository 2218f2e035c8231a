#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"

namespace hush::engine {

// e(t) for t = elapsed / duration in 0..1.
enum class Ease { Linear, OutQuad, InQuad, InOutQuad };

class TweenHandle;

// Runs float and colour tweens towards an end value. Advanced once per frame by the engine loop after the frame
// hooks; a tween costs nothing once it has finished or been killed.
//
// Each tween watches a target: when the watch has expired at an update the tween is killed silently (no setter
// call, no onComplete, nothing logged). An empty LifeWatch means the tween has no target and is never killed this
// way.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The start value is read with the getter at the tween's first update (after any delay), not here.
    // Defaults: Ease::OutQuad, scaled time, no delay. The tween first moves at the next Update, even when created
    // from a callback running inside Update.
    TweenHandle To(LifeWatch target, std::function<float()> getter, std::function<void(float)> setter,
                   float endValue, float duration);
    TweenHandle To(LifeWatch target, std::function<Color()> getter, std::function<void(Color)> setter,
                   Color endValue, float duration);

    // Both deltas in seconds; scaledDt is 0 while the game's time scale is 0.
    void Update(float scaledDt, float unscaledDt);

    [[nodiscard]] std::size_t ActiveCount() const { return _activeCount; }

private:
    friend class TweenHandle;

    struct Callbacks {
        std::function<float()> GetFloat;
        std::function<void(float)> SetFloat;
        std::function<Color()> GetColor;
        std::function<void(Color)> SetColor;
        std::function<void()> Complete;
    };

    struct Record {
        Callbacks Calls;
        LifeWatch Target;
        Color FromColor;
        Color ToColor;
        float FromValue = 0.0f;
        float ToValue = 0.0f;
        float Duration = 0.0f;  // seconds
        float Elapsed = 0.0f;  // seconds since the start value was read
        float Delay = 0.0f;  // seconds still to wait before starting
        std::uint64_t FirstUpdate = 0;  // number of the first Update allowed to advance it
        std::uint32_t Generation = 1;  // bumped when the slot is released, so older handles stop matching
        Ease EaseKind = Ease::OutQuad;
        bool InUse = false;
        bool Killed = false;  // inactive; the slot is released at the end of the current Update
        bool Started = false;
        bool Unscaled = false;
        bool WatchesTarget = false;
        bool IsColor = false;
    };

    [[nodiscard]] std::uint32_t Acquire(LifeWatch target, float duration);
    [[nodiscard]] TweenHandle HandleTo(std::uint32_t slot);
    [[nodiscard]] Record* Find(std::uint32_t slot, std::uint32_t generation);
    [[nodiscard]] static bool TargetAlive(const Record& record);
    void Advance(Record& record, float dt);
    void Finish(Record& record);
    void Kill(std::uint32_t slot, std::uint32_t generation, bool complete);
    void MarkKilled(Record& record);
    void Release(std::uint32_t slot);

    // A deque so that a tween created from a running callback never moves the record whose callback is running.
    std::deque<Record> _records;
    std::vector<std::uint32_t> _freeSlots;
    std::size_t _activeCount = 0;
    std::uint64_t _updateCount = 0;
    bool _updating = false;
    bool _killedDuringUpdate = false;
    // Last, so it expires first on destruction: handles used by dying callbacks then do nothing.
    LifeToken _life;
};

// A generation-checked reference to one tween. Empty, finished, killed and stale handles, and handles that
// outlived their manager, read as inactive and ignore every call. The setters return a copy for chaining.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle SetEase(Ease ease) const;
    // true: advance with unscaled time, so the tween runs while the game's time scale is 0.
    TweenHandle SetUpdate(bool unscaledTime) const;
    // Seconds of the tween's own time to wait before reading the start value; no effect once started.
    // Time left over from the update that ends the delay already advances the tween.
    TweenHandle SetDelay(float seconds) const;
    // Runs once, right after the setter received the exact end value; the tween is killed after it returns.
    TweenHandle OnComplete(std::function<void()> callback) const;

    // complete = false: stops where it is, no onComplete. complete = true: sets the end value and runs
    // onComplete first (neither happens if the target has died). Inside Update the slot is freed at its end.
    void Kill(bool complete = false) const;
    [[nodiscard]] bool IsActive() const { return Live() != nullptr; }

private:
    friend class TweenManager;
    TweenHandle(TweenManager& manager, LifeWatch managerWatch, std::uint32_t slot, std::uint32_t generation)
        : _manager(&manager), _managerWatch(std::move(managerWatch)), _slot(slot), _generation(generation) {}

    [[nodiscard]] TweenManager::Record* Live() const;

    TweenManager* _manager = nullptr;
    LifeWatch _managerWatch;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

}  // namespace hush::engine
